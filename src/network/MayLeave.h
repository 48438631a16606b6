#pragma once
// What a request that changes an order asks, on a worker, before each attempt of it leaves the
// device (a retry, or a request that waited for the network, included), with no lock of the client
// held: false withholds the attempt, and the request fails as one that never left (an upload whose
// draft was deleted). Every order request says what it asks: there is no default, so that an upload
// that forgets its draft's check does not compile; one that no delete can stop says so by name.
#include <functional>
#include <utility>

class MayLeave {
public:
    explicit MayLeave(std::function<bool()> check)
        : check_(std::move(check))
    {
    }

    // A request nothing on the device can stop once it is sent (a send to print of a form).
    static MayLeave always() { return MayLeave(std::function<bool()> {}); }

    bool operator()() const { return !check_ || check_(); }
    // Whether anything is asked at all.
    bool asks() const { return static_cast<bool>(check_); }

private:
    std::function<bool()> check_;
};
