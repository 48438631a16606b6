#pragma once
// How another module hands a stored drink-menu order to the editor it opens: it loads the order
// into a fresh shared draft, sets the open section to the order's menu kind, performs the edit
// segue to the editor's scene and, while preparing it, gives the editor the draft through this role.
#include <memory>

class BrochureIntermediateData;

inline constexpr const char* brochureEditSegueIdentifier = "editSegueIdentifier";

class BrochureOrderEditor {
public:
    virtual ~BrochureOrderEditor() = default;

    // The draft being edited.
    std::shared_ptr<BrochureIntermediateData> actualOrder;
};
