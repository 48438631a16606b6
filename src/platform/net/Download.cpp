/*
 * Sends plain GET requests through one session of its own, either returning the body in the
 * response or writing it to a file.
 */
#include "platform/net/Download.h"

namespace net {

namespace {

Session& plainSession()
{
    // Built on the first call and shared by all later ones; the language makes this initialization
    // thread-safe.
    static Session session(SessionConfiguration::defaultConfiguration());
    return session;
}

Request plainGet(std::string url)
{
    Request request;
    request.url = std::move(url);
    return request;
}

}

Task download(std::string url, Completion completion)
{
    return plainSession().request(plainGet(std::move(url)), std::move(completion));
}

Task downloadToFile(std::string url, std::filesystem::path destination, Completion completion)
{
    return plainSession().download(plainGet(std::move(url)), std::move(destination), std::move(completion));
}

}
