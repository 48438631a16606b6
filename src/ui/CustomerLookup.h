#pragma once
// The look-up of a bar by the code typed in a customer form (drink menus, posters): nothing for an
// empty code; offline an "Error" alert; otherwise the request, between "VisibilityVeilView" posts
// that raise and lower the drink-menu editor's veil, with "Información" told when nobody has the code.
#include <functional>
#include <memory>

#include "network/NetworkError.h"

class NetworkManager;
struct Customer;

namespace ui {
class TextField;
class ViewController;
}

struct CustomerLookupHandlers {
    std::function<void(const Customer& first)> found;
    // Runs once the "Información" alert is up.
    std::function<void()> notFound;
    std::function<void(const NetworkError&, const ServerMessages&)> failed;
};

// The code field gives up the focus when it holds a code. The handlers run on the main queue, and
// not at all once the screen is gone. True when the request was sent.
bool lookUpCustomerByCode(const std::shared_ptr<ui::ViewController>& screen, NetworkManager& networkManager, ui::TextField& codeField,
    CustomerLookupHandlers handlers);
