/*
 * Holds the login state of the running process and moves its stored part to and from the Documents
 * folder. Loading goes through loadDocumentsJSON to read, saving through writeToDocuments to
 * write, and both ends refuse a file name that is not a safe path component before they touch the
 * disk.
 */
#include "app/AppSingleton.h"

#include <filesystem>
#include <iostream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

AppSingleton& AppSingleton::shared()
{
    // Never destroyed: screens and background queues may still read it while the process ends.
    static AppSingleton* instance = new AppSingleton;
    return *instance;
}

AppSingleton::AppSingleton()
    : version(foundation::Bundle::main().shortVersion())
    , compilation(foundation::Bundle::main().buildNumber())
{
}

bool AppSingleton::restoreStoredSession()
{
    // Both loads run before the test, so a failed login result does not stop the catalogue from
    // being reloaded, and neither field keeps an older value.
    loginResult = loadDocumentsJSON<LoginResult>(loginResultFileName);
    applicationInformation = loadDocumentsJSON<ApplicationInformation>(applicationInformationFileName);
    return loginResult.has_value() && applicationInformation.has_value();
}

namespace documents_detail {

std::optional<std::string> read(std::string_view fileName)
{
    if (!foundation::isSafePathComponent(fileName))
        return std::nullopt;
    return foundation::readFile(foundation::documentsDirectory() / fileName);
}

foundation::WriteResult write(std::string_view fileName, const std::optional<std::string>& encoded)
{
    if (!foundation::isSafePathComponent(fileName))
        return {std::make_error_code(std::errc::invalid_argument)};
    const auto path = foundation::documentsDirectory() / fileName;
    // Starts as a failure, so an absent `encoded` goes straight to the log and leaves the folder
    // and any existing file untouched.
    foundation::WriteResult written{std::make_error_code(std::errc::invalid_argument)};
    if (encoded) {
        // A Documents folder that cannot be made says why (permissions, a read-only disk), not
        // that it is missing.
        written.error = foundation::createOwnerOnlyDirectories(path.parent_path());
        // Written only once the folder is there; otherwise the folder's own error is what gets
        // reported.
        if (written)
            written = foundation::writeFileAtomically(path, *encoded);
    }
    if (!written) {
        const std::string failure = encoded ? written.description() : "the value could not be encoded";
        std::clog << "Error occurred when serializing file \"file://" << path.string() << "\": \"" << failure << "\"."
                  << std::endl;
    }
    return written;
}

LoginResult storedCopy(const LoginResult& result)
{
    // The caller's result keeps its token, because only this copy loses it.
    LoginResult copy = result;
    copy.token.reset();
    return copy;
}

}
