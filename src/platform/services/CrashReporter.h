#pragma once
// Stand-in for the crash-reporting service: it keeps what it is given. A test crash is
// recorded and told on the terminal instead of ending the process.
#include <memory>
#include <optional>
#include <string>

namespace services {

class CrashReporter {
public:
    static CrashReporter& shared();

    void start();
    bool isStarted() const;

    void setUserIdentifier(std::string identifier);
    std::optional<std::string> userIdentifier() const;

    // Asked for by the development login screen to test the crash reports.
    void crash();
    int crashRequests() const;

    void resetForTesting();

    struct State;

private:
    CrashReporter();
    std::shared_ptr<State> state_;
};

}
