#pragma once
// The one server client: every request to an endpoint goes through NetworkManager::shared(),
// carries the "version", "compilation" and bearer headers, is renewed on 401 and retried on 419,
// and ends in exactly one of its two completions, on the main queue. The answer to a request that
// changes an order (an upload, a claim, a QR re-print, a deletion) can be a refusal with status
// 200: a body that carries "errors" goes to the failure completion, with the server's messages,
// never to the success one.
//
// Operations whose documents or replies belong to later modules are templates: the order is any
// record with a key table (encoded by toJSONData), the reply any decodable record, named by the
// caller: `saveBrochureOrder<SaveBrochuresOrderResponse>(order, onSuccess, onFailure)`.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "common/JSONCoders.h"
#include "models/ApplicationInformation.h"
#include "models/LoginResult.h"
#include "models/SearchMapsResponse.h"
#include "models/ServerAccount.h"
#include "models/Textile.h"
#include "models/UserProfile.h"
#include "network/GenericOrderResponse.h"
#include "network/MayLeave.h"
#include "network/NetworkConfiguration.h"
#include "network/NetworkError.h"
#include "network/RequestBody.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/json/Json.h"
#include "platform/net/Session.h"

class AuthManager;

class NetworkManager {
public:
    // What an order upload asks of the server; travels as its integer under "save".
    enum class OrderRequestType : int {
        sendToPrint = 1,
        sendPreview = 2,
        saveCloud = 3,
    };

    // The body of a 422 reply.
    struct ValidationErrorsResponse {
        std::string msg;
        FieldMessages errors;
    };

    // The body of a 505 reply.
    struct OutdatedVersionErrorResponse {
        std::string message;
        foundation::URL updateLink = json::placeholderURL();
    };

    // The body of any other rejected reply.
    struct MessageResponse {
        std::string msg;
    };

    // The reply of a claim.
    struct ClaimResponse {
        std::string msg;
    };

    // Replies of no interest: any JSON object.
    struct SimpleResponse {};

    struct DemandBrandQrErrorResponse {
        std::string message;
        std::optional<bool> canDemandQr;
        std::optional<std::int64_t> orderStateId;
        std::optional<std::string> orderStateName;
    };

    // What the requests read of the application's process-wide state; the shell installs it.
    struct ApplicationState {
        std::function<std::optional<std::int64_t>()> applicationTypeIdentifier; // "application_type_id" of a customer lookup
    };

    using MayLeave = ::MayLeave;

    // One finished request as the reply mapping sees it.
    struct FinishedRequest {
        std::optional<RequestError> error; // none: the reply decoded
        std::optional<std::string> body;   // none: the request never got as far as a reply
    };

    static NetworkManager& shared();

    // The shared instance uses the process-wide configuration and credentials store; tests make
    // their own against a loopback server.
    NetworkManager(NetworkConfiguration configuration, AuthManager& authManager);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    const NetworkConfiguration& networkConfiguration() const { return networkConfiguration_; }

    // Replaces the session through which every later request goes (the background upload
    // installs its own configuration and restores the default one).
    void setupSession(net::SessionConfiguration configuration);
    // The default configuration: a 120 s time-out and the two headers below.
    static net::SessionConfiguration defaultSessionConfiguration();
    // "version" and "compilation": the bundle's version and build numbers.
    static net::Headers defaultRequestHeaders();
    static bool isConnectedToNetwork();

    // The bearer token, and the account it belongs to as the server knows it (models/ServerAccount.h).
    // The token renewal only ever logs in again with the login the session was opened with, as typed.
    std::string accessToken() const;
    std::optional<ServerAccount> accessTokenAccount() const;
    // Whether a request for `user` may go with the session there is now. A request goes only with
    // the session of its user: the one whose session it was made under, or the one whose cloud draft
    // it is about. One for nobody known goes with whichever there is.
    bool sessionMayGoFor(const std::optional<ServerAccount>& user) const;
    // `login`: as typed (or as the keychain keeps it); `accountIdentifier`: the login reply's "id".
    void setAccessToken(std::string token, std::string login, std::optional<std::int64_t> accountIdentifier = std::nullopt);
    // A login of the session's own user told the server's identifier of the account (a start that
    // logged in again and kept its stored token): the session's account carries it from now on.
    void accountIdentified(const std::string& login, std::int64_t accountIdentifier);
    void clearAccessToken();
    bool hasAccessToken() const;
    // Counts the tokens set (logins and renewals): 0 before the first.
    std::uint64_t accessTokenGeneration() const;
    // The server refused the session of the current token: a request with it ended 401 (its
    // renewal failed or could not be tried). Until the next token is set.
    bool sessionRefused() const;
    // Runs `action` on the main loop once there is a token newer than the `newerThan`th: soon when
    // there is one already, else as soon as one is set (a login, a renewal). Uploads wait here: the
    // server refuses them without a token; what the server refused with a token waits for the next.
    // A logout (clearAccessToken) drops what waits, so that nothing waiting for one user goes with
    // the token of whoever logs in next: `dropped` runs instead, on the main loop.
    void whenAccessTokenIsSet(std::function<void()> action, std::function<void()> dropped = {}, std::uint64_t newerThan = 0);

    void setApplicationState(ApplicationState state);

    // The push-messaging registration token, sent as "terminal_code" with every login. It lives
    // here, under a lock, because the token renewal logs in from the session's retry path.
    std::optional<std::string> fcmToken() const;
    void setFcmToken(std::optional<std::string> token);

    // Hooks of the session: the adapter adds the bearer header; the retry decision renews the
    // token on 401 and waits 10 s on 419.
    void adapt(net::Request& request) const;
    void should(const net::Response& failedAttempt, net::RetryCallback callback);
    void tokenRefreshed(bool succeeded, std::optional<std::string> token);

    static void setParameter(net::Parameters& parameters, const std::string& key, std::optional<net::ParameterValue> value);

    // The generic request: status 200 only, the body decoded into Reply.
    template <class Reply>
    void request(std::string address, net::Method method, net::Encoding encoding, net::Parameters parameters,
        SuccessCompletion<Reply> success, FailureCompletion failure)
    {
        send(Outgoing{.address = std::move(address), .method = method, .encoding = encoding, .parameters = std::move(parameters)},
            decoderFor<Reply>(std::move(success)), std::move(failure));
    }

    // Calls exactly one of the two, once, before it returns.
    static void handleResponse(const FinishedRequest& request, const std::function<void()>& success, const FailureCompletion& failure);

    // The support and timeout texts.
    static constexpr const char* supportMessage =
        "Se ha producido una incidencia. Por favor, póngase en contacto con el equipo de soporte.";
    static constexpr const char* timeoutMessage = "No podemos procesar su petición por exceso de tiempo. Inténtelo más tarde.";

    // ---- Endpoint operations ----

    void login(std::string login, std::optional<std::string> password, std::optional<std::string> token,
        SuccessCompletion<LoginResult> success, FailureCompletion failure);

    // The reply is a JSON array of Customer records (json::decode<std::vector<Customer>> must be
    // instantiated beside Customer's key table).
    template <class Customer>
    void getCustomerDataFromPoldCode(std::string code, SuccessCompletion<std::vector<Customer>> success, FailureCompletion failure)
    {
        request<std::vector<Customer>>(endpoint(paths().getCustomerDataFromPoldCodeURL), net::Method::get,
            net::Encoding::query, customerParameters(std::move(code)), std::move(success), std::move(failure));
    }

    template <class PriceRecommendationResponse>
    void getPriceRecommendation(std::int64_t productIdentifier, std::string postalCode, std::string locality,
        SuccessCompletion<PriceRecommendationResponse> success, FailureCompletion failure)
    {
        request<PriceRecommendationResponse>(endpoint(paths().priceRecommendationURL), net::Method::post, net::Encoding::query,
            {{"product_id", productIdentifier}, {"placePostalCode", std::move(postalCode)}, {"placeLocality", std::move(locality)}},
            std::move(success), std::move(failure));
    }

    void searchMaps(std::string direction, SuccessCompletion<SearchMapsResponse> success, FailureCompletion failure);

    template <class SaveBrochuresOrderResponse, class SaveBrochuresOrder>
    void saveBrochureOrder(const SaveBrochuresOrder& order, SuccessCompletion<SaveBrochuresOrderResponse> success, FailureCompletion failure,
        MayLeave mayLeave)
    {
        sendOrder(paths().saveOrderURL, toJSONData(order), decoderFor<SaveBrochuresOrderResponse>(std::move(success)), std::move(failure),
            std::move(mayLeave));
    }

    // Absent integers are left out of the form; "pold" and "pdv" are sent empty when absent.
    template <class OrderList>
    void getOrderList(std::optional<std::string> pold, std::optional<std::string> pdv, std::optional<std::int64_t> withoutConfirming,
        std::optional<std::int64_t> withoutCompleting, std::optional<std::int64_t> currentYear, bool cloud,
        SuccessCompletion<OrderList> success, FailureCompletion failure)
    {
        request<OrderList>(endpoint(paths().retrieveBrochureOrderListURL), net::Method::post, net::Encoding::form,
            orderListParameters(std::move(pold), std::move(pdv), withoutConfirming, withoutCompleting, currentYear, cloud),
            std::move(success), std::move(failure));
    }

    template <class RetrieveBrochureOrderListResponse>
    void getBrochureOrder(std::int64_t identifier, SuccessCompletion<RetrieveBrochureOrderListResponse> success, FailureCompletion failure)
    {
        request<RetrieveBrochureOrderListResponse>(endpoint(paths().retrieveBrochureOrderURL) + "/" + std::to_string(identifier),
            net::Method::get, net::Encoding::query, {}, std::move(success), std::move(failure));
    }

    // The success completion receives the server's "msg".
    void claimOrder(std::int64_t orderIdentifier, std::string comment, SuccessCompletion<std::string> success, FailureCompletion failure);

    void demandBrandQr(std::int64_t orderIdentifier, std::int64_t brandQrIdentifier, std::int64_t type, std::int64_t quantity,
        std::int64_t circularQuantity, std::int64_t tacoQuantity, std::string comment,
        SuccessCompletion<DemandBrandQrErrorResponse> success, FailureCompletion failure);

    void deleteSellingSheetOrder(std::int64_t orderIdentifier, std::string orderToken, SuccessCompletion<SimpleResponse> success,
        FailureCompletion failure);

    template <class SellingSheetOrder>
    void saveSellingSheetOrder(const SellingSheetOrder& order, SuccessCompletion<GenericOrderResponse> success, FailureCompletion failure)
    {
        sendOrder(paths().sellingSheetOrderSendURL, toJSONData(order), decoderFor<GenericOrderResponse>(std::move(success)),
            std::move(failure), MayLeave::always());
    }

    template <class PromotionOrder>
    void savePromotionOrder(const PromotionOrder& order, SuccessCompletion<GenericOrderResponse> success, FailureCompletion failure)
    {
        sendOrder(paths().promotionOrderSendURL, toJSONData(order), decoderFor<GenericOrderResponse>(std::move(success)),
            std::move(failure), MayLeave::always());
    }

    template <class SaveBrochuresOrderActivationResponse, class ActivationOrder>
    void saveActivationOrder(const ActivationOrder& order, SuccessCompletion<SaveBrochuresOrderActivationResponse> success,
        FailureCompletion failure)
    {
        sendOrder(paths().activationOrderURL, toJSONData(order), decoderFor<SaveBrochuresOrderActivationResponse>(std::move(success)),
            std::move(failure), MayLeave::always());
    }

    template <class SaveTextileOrderResponse, class SaveTextileOrder>
    void saveTextileOrder(const SaveTextileOrder& order, SuccessCompletion<SaveTextileOrderResponse> success, FailureCompletion failure,
        MayLeave mayLeave)
    {
        sendOrder(paths().createTextileOrder, toJSONData(order), decoderFor<SaveTextileOrderResponse>(std::move(success)),
            std::move(failure), std::move(mayLeave));
    }

    template <class RetrieveTextileOrderResponse>
    void getTextileOrder(std::int64_t identifier, SuccessCompletion<RetrieveTextileOrderResponse> success, FailureCompletion failure)
    {
        request<RetrieveTextileOrderResponse>(endpoint(paths().retrieveTextileOrder) + "/" + std::to_string(identifier),
            net::Method::get, net::Encoding::query, {}, std::move(success), std::move(failure));
    }

    // The file must hold one JSON object; it is sent with "fileName" set to the file name.
    void sendRawOrder(std::string fileName, std::string fileContents, SuccessCompletion<SimpleResponse> success, FailureCompletion failure,
        MayLeave mayLeave);

    // "application_type_id" is the number of the order's module (see applicationTypeIdentifier).
    void deleteOrder(std::int64_t identifier, const SectionIdentifier& section, std::function<void()> success, FailureCompletion failure);
    static std::int64_t applicationTypeIdentifier(const SectionIdentifier& section);

    void getUserInformation(SuccessCompletion<LoginResult> success, FailureCompletion failure);
    void getApplicationInformation(SuccessCompletion<ApplicationInformation> success, FailureCompletion failure);
    void getProfileInformation(SuccessCompletion<UserProfile> success, FailureCompletion failure);

    template <class SellingSheetOrderListResponse>
    void getSellingSheetOrderList(SuccessCompletion<SellingSheetOrderListResponse> success, FailureCompletion failure)
    {
        request<SellingSheetOrderListResponse>(endpoint(paths().sellingSheetOrderListURL), net::Method::get, net::Encoding::query, {},
            std::move(success), std::move(failure));
    }

    template <class ActivationsUserQuota>
    void getActivationUserQuota(SuccessCompletion<ActivationsUserQuota> success, FailureCompletion failure)
    {
        request<ActivationsUserQuota>(endpoint(paths().activationUserQuota), net::Method::get, net::Encoding::query, {},
            std::move(success), std::move(failure));
    }

    // ---- Typography fonts ----

    // Downloads the missing font files into Caches/"ApplicationFonts", registers every font and
    // then posts "UpdatingResourcesDidEnd" from a background queue, in every outcome.
    void downloadFonts(std::vector<Textile::Typography> typographies);
    static std::filesystem::path fontsDirectory();

private:
    struct Outgoing {
        std::string address;
        net::Method method = net::Method::get;
        net::Encoding encoding = net::Encoding::query;
        net::Parameters parameters{};
        std::string jsonBody{};
        // A request that changes an order: its 200 answer is first read for "errors", a refusal.
        bool mayBeRefused = false;
        MayLeave mayLeave = MayLeave::always();
    };

    // A 200 body is decoded on a background queue (the catalogue runs to megabytes) and the reply
    // handed to the success completion back on the main loop. `decode` touches nothing but the body.
    struct ReplyDecoder {
        json::Result<std::shared_ptr<const void>> (*decode)(std::string_view body) = nullptr;
        std::function<void(const void* reply)> deliver;
    };

    // The one reading of a refusal: the flattened "errors" of a body that carries them, whatever
    // else it holds or lacks; nothing when it carries none (or null); an error when "errors" is
    // there but is no map of messages, which is no answer the application can read.
    static json::Result<std::optional<std::vector<std::string>>> refusalMessages(std::string_view body);

    template <class Reply>
    static ReplyDecoder decoderFor(SuccessCompletion<Reply> success)
    {
        ReplyDecoder decoder;
        decoder.decode = [](std::string_view body) -> json::Result<std::shared_ptr<const void>> {
            json::Result<Reply> decoded = makeJSONDecoder().decode<Reply>(body);
            if (!decoded)
                return decoded.error();
            return std::shared_ptr<const void>(std::make_shared<const Reply>(std::move(decoded.value())));
        };
        decoder.deliver = [success = std::move(success)](const void* reply) {
            if (success)
                success(*static_cast<const Reply*>(reply));
        };
        return decoder;
    }

    const NetworkConfiguration::ServerURLs& paths() const { return networkConfiguration_.urls; }
    std::string endpoint(const std::string& path) const { return networkConfiguration_.endpoint(path); }

    void send(Outgoing outgoing, ReplyDecoder decoder, FailureCompletion failure);
    // A request that ended 401 with the current token says the server refuses its session; a
    // refused login says nothing of the session.
    void noteRefusedSession(const net::Request& request);
    // A request that changes an order, with its parameters.
    template <class Reply>
    void orderRequest(std::string address, net::Method method, net::Parameters parameters, SuccessCompletion<Reply> success,
        FailureCompletion failure)
    {
        send(Outgoing{.address = std::move(address), .method = method, .parameters = std::move(parameters), .mayBeRefused = true},
            decoderFor<Reply>(std::move(success)), std::move(failure));
    }
    void sendOrder(const std::string& path, std::optional<std::string> document, ReplyDecoder decoder, FailureCompletion failure,
        MayLeave mayLeave);
    static void failWithoutRequest(RequestError error, FailureCompletion failure);
    struct TokenWaiter {
        std::function<void()> action;
        std::function<void()> dropped;
        std::uint64_t newerThan = 0;
    };
    // Takes the token under accessTokenMutex_; returns the waiters it lets go, to be started
    // once the lock is released.
    std::vector<TokenWaiter> storeAccessToken(std::string token);
    static void startTokenWaiters(std::vector<TokenWaiter> waiters);

    net::Parameters customerParameters(std::string code) const;
    static net::Parameters orderListParameters(std::optional<std::string> pold, std::optional<std::string> pdv,
        std::optional<std::int64_t> withoutConfirming, std::optional<std::int64_t> withoutCompleting,
        std::optional<std::int64_t> currentYear, bool cloud);

    static void storeDownloadedFont(const net::Response& response, const Textile::Typography& typography,
        const std::filesystem::path& folder, dispatch::Group group);
    static void registerFont(const std::vector<Textile::Typography>& typographies, const std::filesystem::path& folder);

    struct PendingRetry {
        std::uint64_t requestIdentifier;
        net::RetryCallback callback;
    };

    std::shared_ptr<net::Session> sessionManager() const;
    // Under accessTokenMutex_.
    bool sessionMayGoForLocked(const std::optional<ServerAccount>& user) const;

    NetworkConfiguration networkConfiguration_;
    AuthManager& authManager_;

    mutable std::mutex sessionMutex_;
    std::shared_ptr<net::Session> sessionManager_;

    mutable std::mutex accessTokenMutex_;
    std::string accessToken_;
    std::optional<std::string> accessTokenLogin_;
    std::optional<ServerAccount> accessTokenAccount_;
    std::uint64_t accessTokenGeneration_ = 0;
    std::optional<std::uint64_t> refusedTokenGeneration_;
    std::vector<TokenWaiter> accessTokenWaiters_;
    // The user whose session each request on its way was made under, by its identifier: it goes
    // with that user's session only, never with the next user's after a logout.
    std::map<std::uint64_t, ServerAccount> requestAccounts_;

    // What each request on its way that has one asks before an attempt leaves, by its identifier.
    mutable std::mutex leaveChecksMutex_;
    std::map<std::uint64_t, MayLeave> leaveChecks_;

    mutable std::mutex applicationStateMutex_;
    ApplicationState applicationState_;
    std::optional<std::string> fcmToken_;

    // Guards the renewal: the waiting requests, the running flag and which requests already had
    // their one renewal. Never held while a callback or a request starts.
    std::mutex tokenRefreshLock_;
    std::vector<PendingRetry> requestsToRetry_;
    bool isTokenRefreshing_ = false;
    std::vector<std::uint64_t> renewedRequests_;
    std::atomic<std::uint64_t> nextRequestIdentifier_ = 1;
};

template <> struct json::EnumTraits<NetworkManager::OrderRequestType> {
    static std::optional<NetworkManager::OrderRequestType> fromRaw(std::int64_t raw);
    static std::int64_t toRaw(NetworkManager::OrderRequestType value) { return static_cast<std::int64_t>(value); }
};

template <> struct json::Codable<NetworkManager::ValidationErrorsResponse> { static void describe(json::Table<NetworkManager::ValidationErrorsResponse>& table); };
template <> struct json::Codable<NetworkManager::OutdatedVersionErrorResponse> { static void describe(json::Table<NetworkManager::OutdatedVersionErrorResponse>& table); };
template <> struct json::Codable<NetworkManager::MessageResponse> { static void describe(json::Table<NetworkManager::MessageResponse>& table); };
template <> struct json::Codable<NetworkManager::ClaimResponse> { static void describe(json::Table<NetworkManager::ClaimResponse>& table); };
template <> struct json::Codable<NetworkManager::SimpleResponse> { static void describe(json::Table<NetworkManager::SimpleResponse>& table); };
template <> struct json::Codable<NetworkManager::DemandBrandQrErrorResponse> { static void describe(json::Table<NetworkManager::DemandBrandQrErrorResponse>& table); };
