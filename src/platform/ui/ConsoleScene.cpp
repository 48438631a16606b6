/*
 * Works out what is in front of the user and turns a typed ID into the view it names. The scene is
 * read afresh from the key window on each call: the chain of presented controllers is followed to
 * its top, and alerts are told apart from the screen beneath them. The ID lookup starts from that
 * scene, refuses while an alert is open, and then searches either the cells at a given section and
 * row or the keyboard's views and the whole screen. When it finds nothing it returns null and
 * leaves the reason, in words for the user, in `why`.
 */
#include "platform/ui/ConsoleScene.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Console.h"
#include "platform/ui/ConsoleLine.h"

#include <algorithm>

namespace ui {

namespace console {

namespace {

// Goes down through navigation and page controllers nested in any order. A container with nothing
// inside is itself the leaf, and null gives null.
ViewController* leafOf(ViewController* screen)
{
    while (screen) {
        if (auto* navigation = dynamic_cast<NavigationController*>(screen); navigation && navigation->topViewController())
            screen = navigation->topViewController();
        else if (auto* pager = dynamic_cast<PageViewController*>(screen); pager && pager->currentPage())
            screen = pager->currentPage();
        else
            break;
    }
    return screen;
}

}

Scene currentScene()
{
    Scene scene;
    auto* window = Application::shared().keyWindow();
    if (!window || !window->rootViewController())
        return scene;
    std::vector<ViewController*> chain{window->rootViewController()};
    while (auto* presented = chain.back()->presentedViewController()) {
        // A controller already in the chain ends the walk; without this test, two that name each
        // other would keep it going forever.
        if (std::find(chain.begin(), chain.end(), presented) != chain.end())
            break;
        chain.push_back(presented);
    }
    // From the topmost down: the first alert met is kept, later ones are passed over, and the
    // first controller that is no alert is the screen. For root, sheet, alert A, alert B this
    // gives alert B over sheet.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* alert = dynamic_cast<AlertController*>(*it)) {
            if (!scene.alert)
                scene.alert = alert;
            continue;
        }
        scene.screen = *it;
        break;
    }
    scene.leaf = leafOf(scene.screen);
    return scene;
}

std::vector<View*> keyboardViews()
{
    std::vector<View*> views;
    // The cast gives null both without a first responder and for one that takes no text, so either
    // case yields an empty list.
    if (auto* traits = dynamic_cast<TextInputTraits*>(currentFirstResponder()))
        for (auto* extra : {traits->inputView().get(), traits->inputAccessoryView().get()})
            if (extra)
                views.push_back(extra);
    return views;
}

std::string alertInTheWay(const AlertController& alert)
{
    return "hay una alerta abierta (" + inQuotes(alert.alertTitle().value_or("")) + "); respóndela con alert";
}

}

using namespace console;

namespace {

View* searchShown(View& root, const std::string& identifier, bool& hiddenMatch)
{
    // A match that is not shown does not end the search, since another view with the same ID may
    // be visible. The flag is raised but never lowered, so one flag can serve several searches in
    // a row.
    if (root.identifier() == identifier) {
        if (root.isShown())
            return &root;
        hiddenMatch = true;
    }
    if (root.isHidden() || root.alpha() <= 0) {
        // Only to tell the user why: a match below a hidden view is hidden too.
        if (root.viewWithIdentifier(identifier))
            hiddenMatch = true;
        return nullptr;
    }
    for (auto& subview : root.subviews())
        if (auto* found = searchShown(*subview, identifier, hiddenMatch))
            return found;
    return nullptr;
}

void collectLists(View& root, std::vector<View*>& lists)
{
    if (!root.isShown())
        return;
    // Stops at the list itself, so a list nested inside another's cells is not collected.
    if (dynamic_cast<TableView*>(&root) || dynamic_cast<CollectionView*>(&root)) {
        lists.push_back(&root);
        return;
    }
    for (auto& subview : root.subviews())
        collectLists(*subview, lists);
}

std::optional<std::pair<std::string, IndexPath>> splitCellId(const std::string& id)
{
    auto at = id.find('@');
    if (at == std::string::npos)
        return std::nullopt;
    auto dot = id.find('.', at);
    if (dot == std::string::npos)
        return std::nullopt;
    auto section = number(id.substr(at + 1, dot - at - 1));
    auto row = number(id.substr(dot + 1));
    if (!section || !row)
        return std::nullopt;
    return std::pair{id.substr(0, at), IndexPath{*section, *row}};
}

}

View* ConsoleDriver::find(const std::string& id, std::string& why) const
{
    auto scene = currentScene();
    if (!scene.screen) {
        why = "no hay ninguna pantalla";
        return nullptr;
    }
    if (scene.alert) {
        why = alertInTheWay(*scene.alert);
        return nullptr;
    }
    bool hidden = false;
    auto cellId = splitCellId(id);
    // An "@" without a valid section and row is reported as a wrong form, instead of being
    // searched for as a plain ID.
    if (!cellId && id.find('@') != std::string::npos) {
        why = inQuotes(id) + " no es ID@SECCIÓN.FILA";
        return nullptr;
    }
    if (cellId) {
        std::vector<View*> lists;
        collectLists(scene.screen->view(), lists);
        // The address does not say which list it means, so each list on the screen is tried until
        // one has the ID in that cell.
        for (auto* list : lists) {
            View* cell = nullptr;
            if (auto* table = dynamic_cast<TableView*>(list))
                cell = table->cellForRow(cellId->second);
            else if (auto* collection = dynamic_cast<CollectionView*>(list))
                cell = collection->cellForItem(cellId->second);
            if (!cell)
                continue;
            if (auto* found = searchShown(*cell, cellId->first, hidden))
                return found;
        }
        why = hidden ? inQuotes(id) + " está oculto"
                     : "ninguna fila " + std::to_string(cellId->second.section) + "." + std::to_string(cellId->second.row)
                + " tiene " + inQuotes(cellId->first) + meantOneOf(nearestNames(id, identifiersShown()));
        return nullptr;
    }
    // The keyboard's own views come first: they cover the screen.
    for (View* keyboard : keyboardViews())
        if (auto* found = searchShown(*keyboard, id, hidden))
            return found;
    // `hidden` may already be set by the keyboard's views, in which case a failure here is still
    // reported as a hidden view and not an unknown one.
    if (auto* found = searchShown(scene.screen->view(), id, hidden))
        return found;
    // A mistyped ID gets the nearest of the screen's, as a mistyped command gets the nearest commands.
    why = hidden ? inQuotes(id) + " está oculto"
                 : "no hay ninguna vista " + inQuotes(id) + " en " + scene.leaf->className() + meantOneOf(nearestNames(id, identifiersShown()));
    return nullptr;
}

}
