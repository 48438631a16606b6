#pragma once
// The process-wide state of the running login, and the whole-document files of the Documents
// folder that keep the login result and the catalogue across restarts.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/Enumerations.h"
#include "common/JSONCoders.h"
#include "models/ApplicationInformation.h"
#include "models/LoginResult.h"
#include "platform/foundation/FileIO.h"

class AppSingleton {
public:
    // Created on first use, thread-safely, and kept for the life of the process.
    static AppSingleton& shared();

    // Takes version and build from the bundle; every other field starts empty or false.
    AppSingleton();

    std::string version;       // "CFBundleShortVersionString", sent as the "version" header
    std::string compilation;   // "CFBundleVersion", sent as the "compilation" header
    std::optional<LoginResult> loginResult;
    std::optional<std::string> userEmail;
    std::optional<std::string> userPassword;
    std::optional<SectionIdentifier> actualSection;
    std::optional<ApplicationType> actualApplicationType;
    bool isSectionDigital = false;
    bool resettingBrochure = false;
    std::optional<ApplicationInformation> applicationInformation;
    std::optional<std::string> autoLoginUser;
    std::optional<std::string> autoLoginToken;
    // The push-messaging token is kept by the server client (NetworkManager::fcmToken), under its
    // lock: the token renewal reads it off the main loop.

    // Reloads both fields from "QZLOGINRESULT" and "QZAPPLICATIONINFORMATION"; a missing or
    // broken file makes its field absent. True only when both are present afterwards.
    bool restoreStoredSession();
};

inline constexpr std::string_view loginResultFileName = "QZLOGINRESULT";
inline constexpr std::string_view applicationInformationFileName = "QZAPPLICATIONINFORMATION";

namespace documents_detail {
std::optional<std::string> read(std::string_view fileName);
// Atomic, owner-only write; logs "Error occurred when serializing file ..." on failure (an
// absent `encoded` means the encoding failed).
foundation::WriteResult write(std::string_view fileName, const std::optional<std::string>& encoded);
// What of a login result goes to disk: everything but the bearer token, which the keychain keeps.
LoginResult storedCopy(const LoginResult& result);
}

// Reads the Documents file `fileName` and decodes it with the shared decoder; nothing when the
// file is missing, unreadable or does not decode.
template <class T>
std::optional<T> loadDocumentsJSON(std::string_view fileName)
{
    auto data = documents_detail::read(fileName);
    if (!data)
        return std::nullopt;
    auto decoded = makeJSONDecoder().decode<T>(*data);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.value());
}

// Encodes `value` with the shared encoder and replaces the Documents file `fileName` with it
// atomically; the failure carries its cause. A login result is stored without its token.
template <class T>
foundation::WriteResult writeToDocuments(std::string_view fileName, const T& value)
{
    if constexpr (std::is_same_v<T, LoginResult>)
        return documents_detail::write(fileName, makeJSONEncoder().encode(documents_detail::storedCopy(value)));
    else
        return documents_detail::write(fileName, makeJSONEncoder().encode(value));
}

// The same, true when written.
template <class T>
bool saveToDocuments(std::string_view fileName, const T& value)
{
    return static_cast<bool>(writeToDocuments(fileName, value));
}
