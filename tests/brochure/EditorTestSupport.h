#pragma once
// What the drink-menu editor's screen tests share: the local development server run in-process
// for the whole program, a client logged in to it, what it received, and a host screen that
// embeds one section by child containment as the editor's container does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppSingleton.h"
#include "brochure/BrochureSection.h"
#include "brochure/SerializeAutoSave.h"
#include "devserver/DevServer.h"
#include "network/NetworkManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/json/JsonCoding.h"
#include "platform/ui/ViewController.h"
#include "support/HttpServer.h"

namespace editor_test {

inline std::filesystem::path sourceDirectory()
{
    const char* source = std::getenv("VELKO_SOURCE_DIR");
    return source ? source : ".";
}

// One local server for the whole program: starting and stopping one per test costs a second each.
class SharedDevServer {
public:
    static DevServer& instance()
    {
        static SharedDevServer shared;
        return *shared.server_;
    }

private:
    SharedDevServer()
    {
        auto paths = loadNetworkConfiguration(sourceDirectory() / "resources" / "NetworkConfiguration.plist");
        DevServerOptions options;
        options.dataDirectory = sourceDirectory() / "tools" / "devserver" / "data";
        server_ = std::make_unique<DevServer>(std::get<NetworkConfiguration>(paths), options);
        if (!server_->bind(0))
            ADD_FAILURE() << "the local server could not bind";
        serving_ = std::make_unique<testsupport::ServingThread>(
            [this] { server_->run(); }, [this] { return server_->isRunning(); }, [this] { server_->stop(); });
    }

    std::unique_ptr<DevServer> server_;
    // Last: its end stops the server and waits for its handlers.
    std::unique_ptr<testsupport::ServingThread> serving_;
};

// Logs the client in as the local server's demo user and keeps its token; false when it could not.
inline bool logInAsDemoUser(NetworkManager& manager)
{
    bool done = false;
    manager.login("demo@velko.test", "velko-demo", std::nullopt,
        [&](const LoginResult& result) {
            done = true;
            manager.setAccessToken(result.token.value_or(""), "demo@velko.test");
        },
        [&](const NetworkError&, const ServerMessages&) { done = true; });
    return dispatch::runUntil([&] { return done; }) && !manager.accessToken().empty();
}

// One member ("json", "params", ...) of each request the server received on one endpoint since
// the request numbered `from`, as compact JSON, in order; empty text where the request has none.
inline std::vector<std::string> receivedMembers(const DevServer& server, std::size_t from, const std::string& endpoint,
    const char* member)
{
    std::vector<std::string> found;
    const std::vector<std::string> received = server.received();
    for (std::size_t index = from; index < received.size(); ++index) {
        auto record = json::Document::parse(received[index]);
        if (!record)
            continue;
        auto name = record->root().member("endpoint");
        if (!name || !name->asString() || *name->asString() != endpoint)
            continue;
        auto value = record->root().member(member);
        found.push_back(value ? json::write(*value, json::Output::compact) : std::string());
    }
    return found;
}

// Gives a section the kind of menu the open module names, as the editor gives each section the kind
// it was opened for.
inline void openAsTheEditorDoes(ui::ViewController& screen)
{
    const auto& section = AppSingleton::shared().actualSection;
    const auto* brochure = section ? section->as<SectionIdentifier::Brochure>() : nullptr;
    if (auto* edits = dynamic_cast<BrochureSection*>(&screen); edits && brochure) {
        edits->openAs(brochure->type, AppSingleton::shared().isSectionDigital ? StyleSide::online : StyleSide::printed);
        BrochureIntermediateData::shared()->editedAs = brochure->type;
    }
}

// The autosave as an editor opened as the open drink-menu section writes it.
inline bool saveAutosaveAsTheEditorDoes()
{
    const auto& section = AppSingleton::shared().actualSection;
    if (const auto* brochure = section ? section->as<SectionIdentifier::Brochure>() : nullptr)
        BrochureIntermediateData::shared()->editedAs = brochure->type;
    return static_cast<bool>(saveAutosaveDraft());
}

// The container's part: a view to embed into, and the exchange of the embedded section.
class SectionHost : public ui::ViewController {
public:
    void loadView() override
    {
        ViewController::loadView();
        containerView = view().add<ui::View>("containerView");
        containerView->setFrame(view().bounds());
    }
    void embed(std::shared_ptr<ui::ViewController> section)
    {
        if (active) {
            active->willMoveToParent(nullptr);
            active->view().removeFromSuperview();
            active->removeFromParent();
        }
        active = std::move(section);
        if (!active)
            return;
        addChild(active);
        active->view().setFrame(containerView->bounds());
        containerView->addSubview(active->viewPointer());
        active->didMoveToParent(this);
    }
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ViewController> active;
};

}
