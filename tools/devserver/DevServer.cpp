/*
 * Serves the application's endpoints from fixture files on the loopback address and keeps what it
 * is sent in three ledgers. One route takes GET, POST and DELETE alike: it names the endpoint,
 * applies an injected failure or calls handle(), saves the records after a change, notes the
 * request and answers. mutex_ guards the sessions, order numbers, failures, record and held
 * requests; stateMutex_ puts the saves one after another. bind() comes first, since baseURL()
 * needs its port; then openState(), which puts that address into the records it reads; then run().
 */
#include "DevServer.h"

#include <httplib.h>

#include "ActivationLedger.h"
#include "OrderDocument.h"
#include "OrderLedger.h"
#include "PosterOrderCheck.h"
#include "SellingSheetLedger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

namespace {

// What the server answers for a draft the user does not have: deleted, never made, or another user's.
constexpr const char* noSuchDraft = "El borrador no existe o ya se eliminó.";

// Writes {"msg": text} with the status given: the refusals use it, and so does an accepted claim,
// with 200.
DevServer::Reply message(int status, const std::string& text)
{
    json::Writer writer;
    writer.beginObject();
    writer.key("msg");
    writer.string(text);
    writer.endObject();
    return {status, writer.take(), "application/json"};
}

// An order the server refuses field by field: a success whose "errors" map names the field.
DevServer::Reply fieldErrors(const std::string& field, const std::string& text)
{
    json::Writer writer;
    writer.beginObject();
    writer.key("errors");
    writer.beginObject();
    writer.key(field);
    writer.beginArray();
    writer.string(text);
    writer.endArray();
    writer.endObject();
    writer.endObject();
    return {200, writer.take(), "application/json"};
}

// The search goes on behind the text just put in, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: find() would match it at every position and the loop would not
// end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The folder of the records file as a failed write names it: this server's records live outside
// the device folder.
std::string folderOf(const std::filesystem::path& file)
{
    // A bare file name has no parent path; its folder is the current one, named ".".
    return "la carpeta " + (file.has_parent_path() ? file.parent_path() : std::filesystem::path(".")).string();
}

// Enough for text between tags, which is where propertyList() puts it; quotes matter only inside
// attributes. Going through the source one character at a time keeps the & of an entity just
// written from being escaped again.
std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The identifier after "<path>/" when the request is one of the two fetches by number.
std::optional<long long> identifierAfter(const std::string& requestPath, const std::string& path)
{
    if (!requestPath.starts_with(path + "/"))
        return std::nullopt;
    const std::string digits = requestPath.substr(path.size() + 1);
    try {
        // stoll() stops at the first character that does not belong to the number, so what it used
        // is compared with the whole length: "12a" uses 2 of 3 and gives nothing. An empty text or
        // a number too large throws, and gives nothing as well.
        std::size_t used = 0;
        const long long value = std::stoll(digits, &used);
        if (used == digits.size())
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

// Whether `value` has everything `pattern` names; `why` says where it differs.
bool matches(const json::Value& pattern, const json::Value& value, const std::string& where, std::string& why)
{
    // "*" accepts a value of any type, null included. The member still has to be there, as the
    // object case below reports a missing one before it gets here.
    if (auto text = pattern.asString(); text && *text == "*")
        return true;
    if (pattern.type() != value.type()) {
        why = where + ": " + json::write(value, json::Output::compact) + " en lugar de " + json::write(pattern, json::Output::compact);
        return false;
    }
    switch (pattern.type()) {
    case json::Value::Type::object:
        // Only the pattern's members are looked up, so further members in the value do no harm.
        for (const auto& member : pattern.members()) {
            auto found = value.member(member.key);
            // The path grows with each level and starts empty, which gives texts such as
            // ".json.menu[0].id" in `why`.
            const std::string path = where + "." + std::string(member.key);
            if (!found) {
                why = path + ": falta";
                return false;
            }
            if (!matches(member.value, *found, path, why))
                return false;
        }
        return true;
    case json::Value::Type::array: {
        // Arrays, unlike objects, must agree in length, and their elements are compared by
        // position.
        if (pattern.size() != value.size()) {
            why = where + ": " + std::to_string(value.size()) + " elementos en lugar de " + std::to_string(pattern.size());
            return false;
        }
        auto element = value.elements().begin();
        std::size_t index = 0;
        for (const json::Value expected : pattern.elements()) {
            if (!matches(expected, *element, where + "[" + std::to_string(index++) + "]", why))
                return false;
            ++element;
        }
        return true;
    }
    case json::Value::Type::number:
    case json::Value::Type::string:
    case json::Value::Type::boolean:
    case json::Value::Type::null:
        // The written forms are compared first. Numbers that differ there are compared once more
        // as doubles, so that two spellings of one value, such as 1 and 1.0, still match.
        if (json::write(pattern, json::Output::compact) == json::write(value, json::Output::compact)
            || (pattern.type() == json::Value::Type::number && pattern.asDouble() == value.asDouble()))
            return true;
        why = where + ": " + json::write(value, json::Output::compact) + " en lugar de " + json::write(pattern, json::Output::compact);
        return false;
    }
    return false;
}

// The real server takes a customer logo of up to 1 MB of text; a larger one refuses the order.
constexpr std::size_t maximumLogoLength = 1024 * 1024;

// Follows menu.customer.image_logo one step at a time. A body that is no object, or that lacks one
// of the steps, counts as not oversized: refusing a malformed body is left to upload().
bool hasOversizedLogo(const std::string& body)
{
    auto document = json::parseObject(body);
    auto menu = document ? document->root().member("menu") : std::nullopt;
    auto customer = menu ? menu->member("customer") : std::nullopt;
    auto logo = customer ? customer->member("image_logo") : std::nullopt;
    auto text = logo ? logo->asString() : std::nullopt;
    // A text of exactly 1048576 bytes is still accepted; one byte more is refused.
    return text && text->size() > maximumLogoLength;
}

// Drops the lines that hold only blanks, so a record or a list of expectations may be spaced out.
// The other lines are kept whole, leading blanks included, which is why the number of a count line
// has to stand in the first column for checkRecord().
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            result.push_back(line);
    }
    return result;
}

// The requests whose accepted answer changes what the server keeps.
bool changesRecords(std::string_view endpoint)
{
    // These are keys of configurationEntries, as endpointName() returns them. An endpoint that
    // changes a ledger but is not named here would have its change written only with the next
    // save, and lost if the server ended before that.
    constexpr std::string_view changing[] = {"saveOrderURL", "createTextileOrder", "activationOrderURL", "promotionOrderSendURL",
        "sellingSheetOrderSendURL", "sellingSheetOrderDeleteURL", "sendRawOrder", "deleteOrder", "claimOrder", "demandBrandQr"};
    return std::find(std::begin(changing), std::end(changing), endpoint) != std::end(changing);
}

// The answer `body`, an object, without its member `name` (`null` false) or with it null; as it is when
// it is no object or has no such member.
std::string withMemberChanged(const std::string& body, const std::string& name, bool null)
{
    auto document = json::parseObject(body);
    if (!document || !document->root().member(name))
        return body;
    json::Writer writer;
    writer.beginObject();
    for (const json::Value::Member& each : document->root().members()) {
        if (each.key != name) {
            writer.key(each.key);
            writer.value(each.value);
        } else if (null) {
            writer.key(each.key);
            writer.null();
        }
    }
    writer.endObject();
    return writer.take();
}

// The number an accepted order's answer gives it ("order_id").
std::optional<long long> orderNumberOf(const std::string& reply)
{
    auto document = json::parseObject(reply);
    auto number = document ? document->root().member("order_id") : std::nullopt;
    return number ? number->asInt64() : std::nullopt;
}

// openState() refuses a file with any other number. Raise it when saveState() changes its layout
// in a way the older reading cannot follow.
constexpr long long stateVersion = 1;

using ServerURLs = NetworkConfiguration::ServerURLs;

// Every address and path of the configuration by its key, in the property list's order; the two
// base addresses first, the endpoints' paths after them.
constexpr std::pair<const char*, std::string ServerURLs::*> configurationEntries[] = {
    {"baseURLDev", &ServerURLs::baseURLDev},
    {"baseURLPro", &ServerURLs::baseURLPro},
    {"firstTimeUserURL", &ServerURLs::firstTimeUserURL},
    {"forgotPasswordURL", &ServerURLs::forgotPasswordURL},
    {"loginURL", &ServerURLs::loginURL},
    {"getCustomerDataFromPoldCodeURL", &ServerURLs::getCustomerDataFromPoldCodeURL},
    {"appInformationURL", &ServerURLs::appInformationURL},
    {"priceRecommendationURL", &ServerURLs::priceRecommendationURL},
    {"searchMapsURL", &ServerURLs::searchMapsURL},
    {"profileInformationURL", &ServerURLs::profileInformationURL},
    {"sellingSheetOrderListURL", &ServerURLs::sellingSheetOrderListURL},
    {"sellingSheetOrderSendURL", &ServerURLs::sellingSheetOrderSendURL},
    {"sellingSheetOrderDeleteURL", &ServerURLs::sellingSheetOrderDeleteURL},
    {"promotionOrderSendURL", &ServerURLs::promotionOrderSendURL},
    {"saveOrderURL", &ServerURLs::saveOrderURL},
    {"retrieveBrochureOrderListURL", &ServerURLs::retrieveBrochureOrderListURL},
    {"retrieveBrochureOrderURL", &ServerURLs::retrieveBrochureOrderURL},
    {"activationOrderURL", &ServerURLs::activationOrderURL},
    {"activationUserQuota", &ServerURLs::activationUserQuota},
    {"sendRawOrder", &ServerURLs::sendRawOrder},
    {"createTextileOrder", &ServerURLs::createTextileOrder},
    {"retrieveTextileOrder", &ServerURLs::retrieveTextileOrder},
    {"deleteOrder", &ServerURLs::deleteOrder},
    {"userInformation", &ServerURLs::userInformation},
    {"menuMantelOnline", &ServerURLs::menuMantelOnline},
    {"claimOrder", &ServerURLs::claimOrder},
    {"demandBrandQr", &ServerURLs::demandBrandQr},
};
// endpointName() and failureKeys() start at this index. An endpoint placed above it would no
// longer be recognised, and a base address placed below it would be taken for an endpoint.
constexpr std::size_t baseAddresses = 2;

}

// The ledgers get a function instead of a text, so a fixture can be read later, when bind() has
// set the port that goes in for {{BASE}}. These functions and the route hold `this`, so the object
// has to stay at its address while they exist.
DevServer::DevServer(NetworkConfiguration paths, DevServerOptions options)
    : paths_(std::move(paths))
    , options_(std::move(options))
    , server_(std::make_unique<httplib::Server>())
    , sellingSheets_(std::make_unique<SellingSheetLedger>([this] { return fixture("selling-sheet-orders.json"); }))
    , activations_(std::make_unique<ActivationLedger>([this] { return fixture("activation-quota.json"); }))
    , orders_(std::make_unique<OrderLedger>([this](const std::string& name) { return fixture(name); }))
{
    // A port held by another server must refuse this one (the library's default shares it).
    server_->set_socket_options([](socket_t socket) {
        // SO_REUSEADDR alone lets the server take its port again while connections of an earlier
        // run are still closing, yet the bind fails when another server is listening there.
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // users.json: {"users": [{"login": "...", "password": "...", "id": N, "linkToken": "...",
    // "profile": "..."}]}; the id is the account's in the login reply; the link token is one this
    // server has issued for good, for the token login link of the URL scheme; the profile names the
    // fixture of the user's profile (profile.json when it names none).
    if (auto text = foundation::readFile(options_.dataDirectory / "users.json")) {
        if (auto document = json::parseObject(*text)) {
            if (auto users = document->root().member("users")) {
                // Each part of an entry is read by itself: a user without a password cannot log in
                // with one, but the profile, id and link token are still taken.
                for (const json::Value user : users->elements()) {
                    auto login = user.member("login");
                    auto password = user.member("password");
                    if (login && password && login->asString() && password->asString())
                        passwords_[std::string(*login->asString())] = std::string(*password->asString());
                    auto profile = user.member("profile");
                    // The profile becomes a file name in the data folder. A name with a slash is
                    // not taken, and that user then gets profile.json.
                    if (login && profile && login->asString() && profile->asString()
                        && profile->asString()->find('/') == std::string_view::npos)
                        profiles_[std::string(*login->asString())] = std::string(*profile->asString());
                    auto identifier = user.member("id");
                    if (login && identifier && login->asString() && identifier->asInt64())
                        identifiers_[std::string(*login->asString())] = *identifier->asInt64();
                    auto linkToken = user.member("linkToken");
                    // No clock reading is later than this time point, so authorised() does not
                    // find the token expired, whatever the lifetime of the other sessions is.
                    if (login && linkToken && login->asString() && linkToken->asString())
                        tokens_[std::string(*linkToken->asString())] = Session{std::string(*login->asString()),
                            std::chrono::steady_clock::time_point::max()};
                }
            }
        }
    }
    // Only a warning: the server still starts and serves its public pages, and each login by
    // password is answered with 401.
    if (passwords_.empty())
        std::fprintf(stderr, "devserver: no users in %s\n", (options_.dataDirectory / "users.json").c_str());

    for (DevServerFailure& failure : options_.failures) {
        // addFailure() is given a copy, so the endpoint is still there for the message.
        if (!addFailure(failure))
            std::fprintf(stderr, "devserver: --fail no nombra una ruta de la configuración: %s\n", failure.endpoint.c_str());
    }
    options_.failures.clear();

    // The one path of a request through the server. It may run in several threads at once, so the
    // state it touches is locked by the methods it calls and not here.
    auto route = [this](const httplib::Request& request, httplib::Response& response) {
        const std::string endpoint = endpointName(request.path);
        ReplyChange change;
        // A failure returned here takes the place of handle(), so nothing is counted or kept for
        // that request. The kinds that only wait or alter the answer return nothing, and the
        // request is then handled as usual.
        std::optional<Reply> failure = injectedFailure(endpoint, change);
        Reply reply = failure ? std::move(*failure) : handle(request);
        // Done before the answer leaves, so the records are written, or the failed write is
        // reported, by the time the client hears that its order was accepted. Field errors are a
        // 200 as well; for them the save just writes the same records again.
        if (!failure && reply.status == 200 && changesRecords(endpoint))
            saveState();
        // Only the answer is altered: the ledgers and the records file already hold the order with
        // its complete reply.
        if (change.member && reply.status == 200)
            reply.body = withMemberChanged(reply.body, change.member->field, change.member->kind == DevServerFailure::Kind::nullMember);
        record(request, endpoint, reply.status);
        // Done, and recorded as done: only the answer is late.
        if (change.lateAnswer)
            hold(*change.lateAnswer);
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
        std::fprintf(stderr, "devserver: %s %s -> %d\n", request.method.c_str(), request.path.c_str(), reply.status);
    };
    // Idle connections close soon, so stopping the server never waits long.
    server_->set_keep_alive_timeout(1);
    server_->Get(".*", route);
    server_->Post(".*", route);
    server_->Delete(".*", route);
}

// Closing the descriptor also gives up the flock() taken in openState(), so that another server
// can use the records file. A negative value means that no lock is held.
DevServer::~DevServer()
{
    if (stateLock_ >= 0)
        ::close(stateLock_);
}

// Port 0 asks the system for any free port. The real number is kept in port_ either way, because
// baseURL(), and with it the property list and the fixtures, is made from it. Nothing is returned
// when the port cannot be taken.
std::optional<int> DevServer::bind(int port)
{
    if (port == 0) {
        const int bound = server_->bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            return std::nullopt;
        port_ = bound;
    } else {
        if (!server_->bind_to_port("127.0.0.1", port))
            return std::nullopt;
        port_ = port;
    }
    return port_;
}

// Needs a successful bind() before it, and keeps the calling thread until stop() is called from
// another one.
void DevServer::run()
{
    server_->listen_after_bind();
}

// stopping_ is set and the waiters are woken before the library is stopped: a request waiting in
// hold() would otherwise keep its thread until its whole delay had passed. The lock is given up
// first, as the woken requests need it to go on.
void DevServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    delayEnds_.notify_all();
    server_->stop();
}

// A count and not a flag: hold() compares it with the value it saw on entry. A release therefore
// ends the waits under way, while a request that arrives later waits its own time, with nothing to
// reset in between.
void DevServer::releaseHeldRequests()
{
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    delayEnds_.notify_all();
}

std::size_t DevServer::heldRequests() const
{
    std::lock_guard lock(mutex_);
    return heldRequests_;
}

bool DevServer::isRunning() const
{
    return server_->is_running();
}

std::string DevServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

// The configuration for an application that is to talk to this server: development is switched on
// and the development address is this server's, so it is right only after bind(). The changes go
// into a copy, and paths_ keeps what it was given. The other entries come out unchanged, in the
// table's order.
std::string DevServer::propertyList() const
{
    NetworkConfiguration::ServerURLs urls = paths_.urls;
    urls.IsDevelopment = true;
    urls.baseURLDev = baseURL();
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>urls</key>\n\t<dict>\n";
    out << "\t\t<key>IsDevelopment</key>\n\t\t<true/>\n";
    for (const auto& [key, value] : configurationEntries)
        out << "\t\t<key>" << key << "</key>\n\t\t<string>" << xmlEscaped(urls.*value) << "</string>\n";
    out << "\t</dict>\n</dict>\n</plist>\n";
    return out.str();
}

// fixtureFiles can put another file in the place of a named one. The file is read again at each
// call, so an edit shows in the next answer. {{BASE}} and {{ORDER_ID}} are filled in here; a file
// that cannot be read gives nothing, which the callers turn into a 500.
std::optional<std::string> DevServer::fixture(const std::string& name, long long orderNumber) const
{
    const auto replaced = options_.fixtureFiles.find(name);
    std::optional<std::string> text = foundation::readFile(options_.dataDirectory / (replaced == options_.fixtureFiles.end() ? name : replaced->second));
    if (!text)
        return std::nullopt;
    return replaceAll(replaceAll(*text, "{{BASE}}", baseURL()), "{{ORDER_ID}}", std::to_string(orderNumber));
}

DevServer::Reply DevServer::fixtureReply(const std::string& name, long long orderNumber) const
{
    std::optional<std::string> text = fixture(name, orderNumber);
    if (!text)
        return message(500, "Falta el fichero de datos " + name + " en el servidor de desarrollo.");
    return {200, std::move(*text), "application/json"};
}

DevServer::Reply DevServer::staticFile(const std::string& relativePath) const
{
    std::filesystem::path file = options_.dataDirectory / "cdn";
    std::size_t start = 0;
    // Takes the path apart at its slashes and checks each component before it is added: "a/b.png"
    // gives "a" and then "b.png". The <= lets the empty component of an empty path, or the one
    // behind a final slash, reach the check too; with < the folder itself would be read as the
    // file.
    while (start <= relativePath.size()) {
        std::size_t end = relativePath.find('/', start);
        if (end == std::string::npos)
            end = relativePath.size();
        const std::string component = relativePath.substr(start, end - start);
        if (!foundation::isSafePathComponent(component))
            return message(404, "No encontrado.");
        file /= component;
        start = end + 1;
    }
    std::optional<std::string> bytes = foundation::readFile(file);
    if (!bytes)
        return message(404, "No encontrado.");
    const std::string extension = file.extension().string();
    // An extension not named here, or none, is sent as plain bytes.
    const std::string type = extension == ".png" ? "image/png" : extension == ".jpg" ? "image/jpeg" : extension == ".pdf" ? "application/pdf"
        : extension == ".ttf" ? "font/ttf" : "application/octet-stream";
    return {200, std::move(*bytes), type};
}

// Splits the name at its first character that is no digit: "812.html" gives 812 and ".html". With
// ".pdf" or no extension the answer is the PDF. Any other ending, or a number the server does not
// know, gives the same 404.
DevServer::Reply DevServer::orderDocument(const std::string& name)
{
    const std::size_t digits = name.find_first_not_of("0123456789");
    const std::string number = name.substr(0, digits);
    const std::string extension = digits == std::string::npos ? std::string() : name.substr(digits);
    long long value = 0;
    // The text holds only digits by now, but there may be too many of them: from_chars() reports a
    // number that does not fit instead of cutting it short.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()
        || (extension != "" && extension != ".pdf" && extension != ".html") || !knowsOrder(value))
        return message(404, "No hay ningún pedido con esa dirección.");
    if (extension == ".html")
        return {200, orderDocumentPage(value), "text/html; charset=utf-8"};
    return {200, orderDocumentPdf(value), "application/pdf"};
}

// The numbers handed out from the first to the last are known even when no ledger keeps the order,
// as with the preview of a poster. Older ones, such as those of the fixtures, are looked up in the
// two ledgers, after mutex_ has been released.
bool DevServer::knowsOrder(long long number)
{
    {
        std::lock_guard lock(mutex_);
        if (firstNumberGiven_ && number >= *firstNumberGiven_ && number <= nextOrderNumber_)
            return true;
    }
    return orders_->holds(number) || sellingSheets_->holds(number);
}

// Reads "ENDPOINT=WHAT", with an optional count at the end: "saveOrderURL=503x2" is status 503 for
// two requests. The count is cut off first, so that the rest can be compared as a whole. Whether
// the endpoint exists is left to addFailure(); a text that cannot be read gives nothing.
std::optional<DevServerFailure> DevServerFailure::parse(const std::string& text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return std::nullopt;
    DevServerFailure failure;
    failure.endpoint = text.substr(0, equals);
    std::string spec = text.substr(equals + 1);
    // Six digits at most, so stoi() cannot overflow. The limit holds for the counts, the statuses
    // and the milliseconds, none of which goes above 999999.
    auto number = [](const std::string& digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoi(digits);
    };
    // The last "x" starts a count only when digits and nothing else follow it. "errors:tax_id"
    // keeps its x, but "null:box2" is read as the member "bo", two times.
    if (const std::size_t times = spec.rfind('x'); times != std::string::npos && times + 1 < spec.size()
        && spec.find_first_not_of("0123456789", times + 1) == std::string::npos) {
        // From once to 999999 times: a failure that never fires is no failure to ask for.
        const std::optional<int> count = number(spec.substr(times + 1));
        if (!count || *count == 0)
            return std::nullopt;
        failure.times = *count;
        spec.resize(times);
    }
    if (spec == "badjson") {
        failure.kind = DevServerFailure::Kind::badBody;
    } else if (spec == "errors" || spec.starts_with("errors:")) {
        // "errors:" names no field: a mistake, not the default field.
        if (spec == "errors:")
            return std::nullopt;
        failure.kind = DevServerFailure::Kind::errors;
        // "errors:" is 7 characters long and the field follows it. Plain "errors" is shorter and
        // keeps the field the struct starts with.
        if (spec.size() > 7)
            failure.field = spec.substr(7);
    } else if (spec.starts_with("without:") || spec.starts_with("null:")) {
        const bool null = spec.starts_with("null:");
        failure.kind = null ? DevServerFailure::Kind::nullMember : DevServerFailure::Kind::withoutMember;
        failure.field = spec.substr(null ? 5 : 8);
        if (failure.field.empty())
            return std::nullopt;
    } else if (spec.starts_with("delay:") || spec.starts_with("late:")) {
        const bool late = spec.starts_with("late:");
        auto milliseconds = number(spec.substr(late ? 5 : 6));
        if (!milliseconds)
            return std::nullopt;
        // Both wait equally long, but a delay comes before the request is handled and a late
        // answer after it has been handled and recorded.
        failure.kind = late ? DevServerFailure::Kind::lateAnswer : DevServerFailure::Kind::delay;
        failure.delayMilliseconds = *milliseconds;
    } else if (auto status = number(spec); status && *status >= 100 && *status <= 599) {
        failure.status = *status;
    } else {
        return std::nullopt;
    }
    return failure;
}

// The names that a failure may be given for. The base addresses are left out, since no request is
// matched against them.
std::vector<std::string> DevServer::failureKeys()
{
    std::vector<std::string> keys;
    for (std::size_t index = baseAddresses; index < std::size(configurationEntries); ++index)
        keys.emplace_back(configurationEntries[index].first);
    return keys;
}

// May be called while the server runs, as the list is changed under mutex_. Several failures for
// one endpoint queue up in the order they were added: injectedFailure() uses up the first before
// it comes to the next.
bool DevServer::addFailure(DevServerFailure failure)
{
    const std::vector<std::string> keys = failureKeys();
    if (std::find(keys.begin(), keys.end(), failure.endpoint) == keys.end())
        return false;
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(failure));
    return true;
}

std::string DevServer::endpointName(const std::string& path) const
{
    // Exact paths first: the fetches by number are a shorter path plus "/<number>".
    for (bool exact : {true, false}) {
        for (std::size_t index = baseAddresses; index < std::size(configurationEntries); ++index) {
            const auto& [key, member] = configurationEntries[index];
            const std::string& value = paths_.urls.*member;
            // A path left empty in the configuration must be passed over: in the second round it
            // would be compared as "/", and each request begins with that.
            if (value.empty())
                continue;
            if (exact ? path == value : path.starts_with(value + "/"))
                return key;
        }
    }
    // No endpoint, as for a file below /cdn/. An empty name matches no failure, since addFailure()
    // takes only known keys, and record() then leaves the member out.
    return {};
}

// Uses one turn of the first failure that the endpoint has left. A returned reply replaces the
// real one altogether. Nothing means that the request is to be handled: perhaps after a wait that
// has already passed here, perhaps with `change` telling the route how to alter or hold back the
// answer.
std::optional<DevServer::Reply> DevServer::injectedFailure(const std::string& endpoint, ReplyChange& change)
{
    DevServerFailure failure;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(failures_.begin(), failures_.end(),
            [&](const DevServerFailure& candidate) { return candidate.endpoint == endpoint && candidate.times != 0; });
        if (found == failures_.end())
            return std::nullopt;
        // A positive count goes down to 0, and the entry is then passed over by the search above.
        // A negative one is left as it is and so fires without end.
        if (found->times > 0)
            --found->times;
        // Copied under the lock, which ends with this block: hold() below locks mutex_ itself, and
        // other requests may change the list meanwhile.
        failure = *found;
    }
    switch (failure.kind) {
    case DevServerFailure::Kind::status:
        return message(failure.status, "Error simulado del servidor de desarrollo.");
    case DevServerFailure::Kind::badBody:
        return Reply{200, "<html>Esto no es JSON</html>", "text/html"};
    case DevServerFailure::Kind::errors:
        return fieldErrors(failure.field, "El campo " + failure.field + " no es válido.");
    case DevServerFailure::Kind::delay:
        hold(failure.delayMilliseconds);
        return std::nullopt;
    case DevServerFailure::Kind::lateAnswer:
        change.lateAnswer = failure.delayMilliseconds;
        return std::nullopt;
    case DevServerFailure::Kind::withoutMember:
    case DevServerFailure::Kind::nullMember:
        change.member = failure;
        return std::nullopt;
    }
    return std::nullopt;
}

void DevServer::hold(int milliseconds)
{
    std::unique_lock lock(mutex_);
    ++heldRequests_;
    // Read under the same lock that the wait gives up, so a release cannot slip in unnoticed
    // between the two. The wait ends at the time limit, at a release made after this point or when
    // the server stops; mutex_ is free meanwhile, and other requests go on.
    const std::uint64_t release = releases_;
    delayEnds_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this, release] { return stopping_ || releases_ != release; });
    --heldRequests_;
}

// Makes one line of JSON for the request, which checkRecord() can match against patterns later.
// The line is built before mutex_ is taken: sessionUser() locks it too, so the lock further down
// must not move above that call.
void DevServer::record(const httplib::Request& request, const std::string& endpoint, int status)
{
    json::Writer writer;
    writer.beginObject();
    writer.key("method");
    writer.string(request.method);
    writer.key("path");
    writer.string(request.path);
    if (!endpoint.empty()) {
        writer.key("endpoint");
        writer.string(endpoint);
    }
    writer.key("params");
    writer.beginObject();
    for (const auto& [name, value] : request.params) {
        writer.key(name);
        // The values of these two parameters are masked, because the line stays in memory and may
        // go to a file.
        writer.string(name == "password" || name == "token" ? "***" : value);
    }
    writer.endObject();
    // Whose session the request went with: the user the bearer token was given to.
    if (std::optional<std::string> user = sessionUser(request)) {
        writer.key("user");
        writer.string(*user);
    }
    if (!request.body.empty()) {
        // A body that is JSON goes in as a value, so that a pattern can reach into its members.
        // Any other body is kept as text only when there are no parameters: the library has
        // already taken a form's body apart into those.
        if (auto document = json::Document::parse(request.body)) {
            writer.key("json");
            writer.value(document->root());
        } else if (request.params.empty()) {
            writer.key("body");
            writer.string(request.body);
        }
    }
    writer.key("status");
    writer.integer(status);
    writer.endObject();
    std::string line = writer.take();

    // The file and received_ are written under one lock, so lines of requests served at the same
    // time do not mix and both have the same order.
    std::lock_guard lock(mutex_);
    if (!options_.recordFile.empty()) {
        std::ofstream file(options_.recordFile, std::ios::app);
        file << line << '\n';
    }
    received_.push_back(std::move(line));
}

std::vector<std::string> DevServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

namespace {

// "N PATTERN": exactly N requests of the whole record match the pattern.
std::optional<std::string> checkCount(const std::vector<json::Document>& requests, const std::string& line)
{
    const auto space = line.find(' ');
    char* end = nullptr;
    // strtol() has to stop exactly at the first space: "2 {...}" is a count, "2x {...}" is not. A
    // count of 0 asks that no request matches.
    const long wanted = std::strtol(line.c_str(), &end, 10);
    if (space == std::string::npos || end != line.c_str() + space)
        return "la expectativa no es NÚMERO PATRÓN: " + line;
    auto pattern = json::Document::parse(line.substr(space + 1));
    if (!pattern)
        return "la expectativa no es NÚMERO PATRÓN: " + line;
    long found = 0;
    for (const json::Document& request : requests) {
        std::string why;
        found += matches(pattern->root(), request.root(), "", why) ? 1 : 0;
    }
    if (found == wanted)
        return std::nullopt;
    return std::to_string(found) + " peticiones cumplen " + line.substr(space + 1) + " y se esperaban " + std::to_string(wanted);
}

}

// Patterns without a count are looked for in order: each must match a request behind the one that
// the pattern before it took, and others may lie between. A line with a count looks at the whole
// record and does not move that position. The result is the first thing that does not hold, or
// nothing when all is as expected.
std::optional<std::string> DevServer::checkRecord(const std::string& record, const std::string& expectations)
{
    const std::vector<std::string> requests = lines(record);
    // Has the same length and order as `requests`, so that one index gives both a request and its
    // text for the message.
    std::vector<json::Document> parsed;
    for (const std::string& line : requests) {
        auto document = json::Document::parse(line);
        if (!document)
            return "el registro tiene una línea que no es JSON: " + line;
        parsed.push_back(std::move(*document));
    }
    std::size_t next = 0;
    for (const std::string& line : lines(expectations)) {
        // A digit at the start marks a count. No pattern is lost by it: JSON that begins with a
        // digit is a bare number, and a request is recorded as an object.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line.front()))) {
            if (auto why = checkCount(parsed, line))
                return why;
            continue;
        }
        auto pattern = json::Document::parse(line);
        if (!pattern)
            return "la expectativa no es JSON: " + line;
        // The first later request to the same endpoint tells why a send did not match.
        const auto endpoint = pattern->root().member("endpoint");
        const auto wanted = endpoint ? endpoint->asString() : std::nullopt;
        std::string closest;
        bool found = false;
        // The step to the next request is taken after a match too, so one request cannot serve two
        // patterns in a row. Two equal lines therefore ask for two requests.
        for (; next < parsed.size() && !found; ++next) {
            std::string why;
            found = matches(pattern->root(), parsed[next].root(), "", why);
            const auto sent = parsed[next].root().member("endpoint");
            if (!found && closest.empty() && wanted && sent && sent->asString() == wanted)
                closest = requests[next] + "\n  (" + why + ")";
        }
        if (!found)
            return "ninguna petición posterior cumple " + line + (closest.empty() ? "" : "\nla más parecida: " + closest);
    }
    return std::nullopt;
}

// Looks only at whom the token was given to, not at its time: an expired token still names its
// user until authorised() has removed it. Takes mutex_, so it must not be called with the lock
// held.
std::optional<std::string> DevServer::sessionUser(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    if (!header.starts_with("Bearer "))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto found = tokens_.find(header.substr(7));
    return found == tokens_.end() ? std::nullopt : std::optional(found->second.login);
}

bool DevServer::authorised(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    if (!header.starts_with("Bearer "))
        return false;
    const std::string token = header.substr(7);
    std::lock_guard lock(mutex_);
    auto found = tokens_.find(token);
    if (found == tokens_.end())
        return false;
    // A lifetime of zero or less switches expiry off. Without this test such a session, whose end
    // is no later than its login, would be refused at its next request.
    if (options_.tokenLifetime.count() > 0 && std::chrono::steady_clock::now() > found->second.expires) {
        // Forgotten at once, so from here on the token is like one that was not issued, also for
        // sessionUser().
        tokens_.erase(found);
        return false;
    }
    return true;
}

// A login that exists exactly as typed wins, even when case is ignored; only then is the first one
// equal in lower case taken. An unknown login comes back as typed, for login() to refuse. It takes
// no lock, as login() calls it while holding mutex_.
std::string DevServer::userOfLogin(const std::string& typed) const
{
    if (!options_.caseBlindLogins || passwords_.contains(typed))
        return typed;
    const auto lowered = [](std::string text) {
        // The character goes in as unsigned char because tolower() does not accept negative
        // values, which the bytes of an accented letter may have as plain char.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    for (const auto& [login, password] : passwords_) {
        if (lowered(login) == lowered(typed))
            return login;
    }
    return typed;
}

// Builds the reply for a login and for the later request of the user's information, so both show
// the same document with the session's token. A fixture that is no JSON object is returned as it
// was read. It takes mutex_, so callers must have released it.
std::optional<std::string> DevServer::loginReply(const std::string& user, const std::string& token)
{
    std::optional<std::string> text = fixture("login.json");
    if (!text)
        return std::nullopt;
    auto document = json::parseObject(replaceAll(*text, "{{TOKEN}}", token));
    if (!document)
        return text;
    std::optional<long long> identifier;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = identifiers_.find(user); found != identifiers_.end())
            identifier = found->second;
    }
    json::Writer writer;
    writer.beginObject();
    for (const json::Value::Member& each : document->root().members()) {
        // The fixture's id is dropped for each user. The one from users.json is written at the
        // end, and a user without one gets a reply without the member.
        if (each.key == "id")
            continue;
        writer.key(each.key);
        writer.value(each.value);
    }
    if (identifier) {
        writer.key("id");
        writer.integer(*identifier);
    }
    writer.endObject();
    return writer.take();
}

// Accepts a password, or a token already issued to the same user; when both are sent, only the
// password counts. Each success makes a new session and leaves the earlier ones in place, so a
// user can have several at a time.
DevServer::Reply DevServer::login(const httplib::Request& request)
{
    std::string user = request.get_param_value("login");
    std::string token;
    {
        std::lock_guard lock(mutex_);
        // From here on the login has its stored spelling, which is what the sessions, the ids and
        // the profiles are looked up by.
        user = userOfLogin(user);
        bool accepted = false;
        if (request.has_param("password")) {
            auto found = passwords_.find(user);
            accepted = found != passwords_.end() && found->second == request.get_param_value("password");
        } else if (request.has_param("token")) {
            // A link opened through the URL scheme carries a token this server issued to that user.
            auto found = tokens_.find(request.get_param_value("token"));
            accepted = found != tokens_.end() && found->second.login == user;
        }
        if (!accepted)
            return message(401, "Usuario o contraseña incorrectos.");
        token = foundation::makeUUIDString();
        tokens_[token] = Session{user, std::chrono::steady_clock::now() + options_.tokenLifetime};
    }
    // Outside the block above, since loginReply() locks mutex_ itself.
    std::optional<std::string> text = loginReply(user, token);
    if (!text)
        return message(500, "Falta el fichero de datos login.json en el servidor de desarrollo.");
    return {200, *text, "application/json"};
}

// Gives the order its number and answers with the fixture that carries it. It keeps nothing of the
// order: the callers hand it to a ledger, and only after a 200. A body that is no object is
// refused before a number is used.
DevServer::Reply DevServer::upload(const httplib::Request& request, const std::string& fixtureName)
{
    if (!json::parseObject(request.body))
        return {422, R"({"msg":"Pedido no válido","errors":{"pedido":["El pedido no es un objeto JSON."]}})", "application/json"};
    // After every number the server holds, its samples' and what it was sent, so that a new order
    // comes after them wherever they are listed by number.
    const long long held = std::max(orders_->highestNumber(), sellingSheets_->highestNumber());
    long long number = 0;
    {
        std::lock_guard lock(mutex_);
        // With 40 as the last number given and 57 as the highest one held, the new order gets 58.
        // Both steps are under one lock, so two orders at once cannot get the same number.
        nextOrderNumber_ = std::max(nextOrderNumber_, held);
        number = ++nextOrderNumber_;
        // Set once, as the lower end of the range that knowsOrder() accepts.
        if (!firstNumberGiven_)
            firstNumberGiven_ = number;
    }
    return fixtureReply(fixtureName, number);
}

// A request counts against the user's quota of its activation; a spent quota refuses it.
DevServer::Reply DevServer::activationOrder(const httplib::Request& request)
{
    auto document = json::parseObject(request.body);
    // upload() refuses a body that is no object, so its answer serves here and the quota is not
    // touched.
    if (!document)
        return upload(request, "save-activation-order.json");
    auto activation = document->root().member("activation");
    auto identifier = activation ? activation->member("activation_id") : std::nullopt;
    if (!identifier || !identifier->asInt64())
        return {422, R"({"msg":"Petición no válida","errors":{"activation_id":["Falta la activación."]}})", "application/json"};
    const auto counted = activations_->request(*identifier->asInt64());
    if (const auto* refusal = std::get_if<ActivationLedger::Refusal>(&counted)) {
        // Each refusal returns, so `counted` is sure to hold the figures further down.
        switch (*refusal) {
        case ActivationLedger::Refusal::unknownActivation:
            return {422, R"({"msg":"Petición no válida","errors":{"activation_id":["La activación no existe."]}})", "application/json"};
        case ActivationLedger::Refusal::quotaSpent:
            return {422, R"({"msg":"Petición no válida","errors":{"activation_id":["No dispones de cupo para realizar más activaciones de este tipo"]}})",
                "application/json"};
        case ActivationLedger::Refusal::noFixture:
            return message(500, "Falta el fichero de datos activation-quota.json en el servidor de desarrollo.");
        }
    }
    Reply reply = upload(request, "save-activation-order.json");
    if (reply.status == 200) {
        // The figures are those after this request was counted. withFigures() keeps the other
        // members, so the order number can still be read from the changed body.
        reply.body = ActivationLedger::withFigures(reply.body, std::get<ActivationLedger::Figures>(counted));
        if (const auto number = orderNumberOf(reply.body))
            orders_->unlistedOrderReceived("activation", *number, request.body);
    }
    return reply;
}

// Tries the endpoints one after another, and their order carries rules. What stands before the
// check of the session is open to everyone: the documents, the files, the public pages and the
// login. What stands after it can count on a session this server issued. A method or path that
// fits none falls through to the 404 at the end.
DevServer::Reply DevServer::handle(const httplib::Request& request)
{
    const auto& urls = paths_.urls;
    const std::string& path = request.path;
    const std::string& method = request.method;

    // An order's document is opened outside the application, without its session, as a link is.
    if (method == "GET" && path.starts_with("/cdn/pedidos/"))
        return orderDocument(path.substr(13));
    // The prefix of the order documents begins with "/cdn/" as well, so it has to be tested before
    // this one. 13 and 5 are the lengths of the two prefixes.
    if (method == "GET" && path.starts_with("/cdn/"))
        return staticFile(path.substr(5));
    if (method == "GET" && (path == urls.forgotPasswordURL || path == urls.firstTimeUserURL || path == urls.menuMantelOnline))
        return {200, "<html><body><h1>Velko</h1><p>Página de demostración.</p></body></html>", "text/html; charset=utf-8"};

    // Stands before the login, so an outdated application is told of the update without a session.
    // The link leads below /cdn/, which is dealt with above and so still answered.
    if (options_.outdated)
        return {505, R"({"msg":"Esta versión de la aplicación ya no está disponible.","update_link":")" + baseURL() + R"(/cdn/actualizar"})",
            "application/json"};
    if (path == urls.loginURL && method == "POST")
        return login(request);
    if (!authorised(request))
        return message(401, "Sesión caducada. Vuelva a iniciar sesión.");

    if (path == urls.userInformation && method == "GET") {
        // The reply repeats the token that the request came with: the session goes on and no new
        // one is made. authorised() has seen the "Bearer " in front, so cutting off 7 characters
        // is within the text.
        std::optional<std::string> text
            = loginReply(sessionUser(request).value_or(std::string()), request.get_header_value("Authorization").substr(7));
        if (!text)
            return message(500, "Falta el fichero de datos login.json en el servidor de desarrollo.");
        return {200, *text, "application/json"};
    }
    if (path == urls.appInformationURL && method == "GET")
        return fixtureReply("catalogue.json");
    if (path == urls.profileInformationURL && method == "GET") {
        // Each user's own.
        const auto profile = profiles_.find(sessionUser(request).value_or(std::string()));
        return fixtureReply(profile == profiles_.end() ? "profile.json" : profile->second);
    }
    if (path == urls.searchMapsURL && method == "POST")
        return fixtureReply("search-maps.json");
    if (path == urls.priceRecommendationURL && method == "POST")
        return fixtureReply("price-recommendation.json");
    if (path == urls.getCustomerDataFromPoldCodeURL && method == "GET") {
        // The customers whose code is the one asked for.
        std::optional<std::string> text = fixture("customers.json");
        // A missing file and one that is no JSON both become an error here, and share one answer.
        auto document = text ? json::Document::parse(*text) : json::Result<json::Document>(json::Error{"", "missing"});
        if (!document)
            return message(500, "Falta el fichero de datos customers.json en el servidor de desarrollo.");
        const std::string pold = request.get_param_value("pold");
        json::Writer writer;
        writer.beginArray();
        for (const json::Value customer : document->root().elements()) {
            auto code = customer.member("cod_pold");
            // A customer without a code, or with one that is no text, is left out. A code that
            // nobody has gives an empty array with status 200, not an error.
            if (code && code->asString() && *code->asString() == pold)
                writer.value(customer);
        }
        writer.endArray();
        return {200, writer.take(), "application/json"};
    }
    // Authorised: the request went with a session this server gave.
    const std::string user = sessionUser(request).value_or(std::string());
    if (path == urls.retrieveBrochureOrderListURL && method == "POST") {
        // The ledger asks for the fields of the search through this function; one that the request
        // does not have reads as an empty text.
        std::optional<std::string> list = orders_->list(user, [&](const std::string& field) { return request.get_param_value(field); });
        if (!list)
            return message(500, "Falta el fichero de datos order-list.json en el servidor de desarrollo.");
        return {200, std::move(*list), "application/json"};
    }
    for (const auto& [fetchPath, kind] : {std::pair{&urls.retrieveBrochureOrderURL, OrderLedger::Kind::brochure},
             std::pair{&urls.retrieveTextileOrder, OrderLedger::Kind::textile}}) {
        // A path without a whole number behind it, or another method, goes on to the tests below.
        if (auto identifier = identifierAfter(path, *fetchPath); identifier && method == "GET") {
            std::optional<std::string> order = orders_->order(kind, *identifier);
            if (!order)
                return message(500, "Falta el fichero de datos del pedido en el servidor de desarrollo.");
            // The addresses an answer makes up are this server's.
            return {200, replaceAll(std::move(*order), "{{BASE}}", baseURL()), "application/json"};
        }
    }
    if (path == urls.saveOrderURL && method == "POST") {
        if (hasOversizedLogo(request.body))
            return {422, R"({"msg":"Pedido no válido","errors":{"image_logo":["El logotipo supera el tamaño máximo permitido (1 MB)."]}})",
                "application/json"};
        // Like the check of the logo, this comes before upload(), so a refused order uses up no
        // number and leaves the ledger as it was.
        if (orders_->namesAnotherUsersOrder(user, OrderLedger::Kind::brochure, request.body))
            return message(404, noSuchDraft);
        Reply reply = upload(request, "save-brochure-order.json");
        // The ledger gets the reply beside the request, because the number was handed out in
        // upload() and is told only there.
        if (reply.status == 200)
            orders_->uploaded(user, OrderLedger::Kind::brochure, request.body, reply.body);
        return reply;
    }
    if (path == urls.createTextileOrder && method == "POST") {
        if (orders_->namesAnotherUsersOrder(user, OrderLedger::Kind::textile, request.body))
            return message(404, noSuchDraft);
        Reply reply = upload(request, "save-textile-order.json");
        if (reply.status == 200)
            orders_->uploaded(user, OrderLedger::Kind::textile, request.body, reply.body);
        return reply;
    }
    if (path == urls.activationOrderURL && method == "POST")
        return activationOrder(request);
    if (path == urls.promotionOrderSendURL && method == "POST") {
        // A refused poster is answered with field errors under status 200, and before it could
        // take a number.
        if (auto refusal = posterOrderRefusal(fixture("catalogue.json").value_or(""), request.body))
            return fieldErrors(refusal->field, refusal->message);
        Reply reply = upload(request, "generic-order.json");
        // A preview ("save" false) is made and forgotten; a poster to print is kept.
        auto document = json::parseObject(request.body);
        auto save = document ? document->root().member("save") : std::nullopt;
        const auto number = orderNumberOf(reply.body);
        // Comparing the optional with true also leaves out a "save" that is no boolean. A preview
        // has still used up a number, so knowsOrder() finds its document although no ledger keeps
        // it.
        if (reply.status == 200 && save && save->asBool() == true && number)
            orders_->unlistedOrderReceived("poster", *number, request.body);
        return reply;
    }
    if (path == urls.sellingSheetOrderSendURL && method == "POST") {
        Reply reply = upload(request, "generic-order.json");
        if (reply.status == 200)
            sellingSheets_->uploaded(request.body, reply.body);
        return reply;
    }
    if (path == urls.sendRawOrder && method == "POST") {
        auto document = json::parseObject(request.body);
        auto fileName = document ? document->root().member("fileName") : std::nullopt;
        if (!fileName || !fileName->asString())
            return {422, R"({"msg":"Pedido no válido","errors":{"fileName":["Falta el nombre del fichero."]}})", "application/json"};
        // Kept under its file name: unlike the orders above it does not pass through upload(), so
        // it gets no number and the answer is an empty object.
        orders_->rawOrderReceived(std::string(*fileName->asString()), request.body);
        return {200, "{}", "application/json"};
    }
    if (path == urls.deleteOrder && method == "DELETE") {
        auto document = json::parseObject(request.body);
        auto id = document ? document->root().member("id") : std::nullopt;
        auto type = document ? document->root().member("application_type_id") : std::nullopt;
        if (!id || !type || !id->asInt64() || !type->asInt64())
            return {422, R"({"msg":"Petición no válida","errors":{"id":["Falta el pedido."]}})", "application/json"};
        if (!orders_->deleteCloudDraft(user, *id->asInt64(), *type->asInt64()))
            return message(404, noSuchDraft);
        return {200, "{}", "application/json"};
    }
    if (path == urls.sellingSheetOrderDeleteURL && method == "POST") {
        if (!sellingSheets_->cancel(request.get_param_value("order_id"), request.get_param_value("order_token")))
            return message(404, "La hoja no existe o ya se canceló.");
        return {200, "{}", "application/json"};
    }
    if (path == urls.sellingSheetOrderListURL && method == "GET") {
        std::optional<std::string> sheets = sellingSheets_->list();
        if (!sheets)
            return message(500, "Falta el fichero de datos selling-sheet-orders.json en el servidor de desarrollo.");
        return {200, std::move(*sheets), "application/json"};
    }
    if (path == urls.activationUserQuota && method == "GET") {
        std::optional<std::string> quota = activations_->answer();
        if (!quota)
            return message(500, "Falta el fichero de datos activation-quota.json en el servidor de desarrollo.");
        return {200, std::move(*quota), "application/json"};
    }
    if (path == urls.claimOrder && method == "POST") {
        orders_->claimed(std::atoll(request.get_param_value("order_id").c_str()), request.get_param_value("comment"));
        return message(200, "Reclamación registrada para el pedido " + request.get_param_value("order_id") + ".");
    }
    if (path == urls.demandBrandQr && method == "POST") {
        orders_->qrDemanded(std::atoll(request.get_param_value("order_id").c_str()));
        return {200, R"({"msg":"Solicitud de QR registrada.","can_demand_qr":false})", "application/json"};
    }
    return message(404, "Ruta desconocida.");
}

// Takes hold of the records file and loads it; returns why that failed, or nothing when it worked
// or no file is configured. It needs the port from bind() and has to come before the first
// request, as restoring replaces what the ledgers hold. The steps go from the folder to the lock,
// then the reading, and last a trial write.
std::optional<std::string> DevServer::openState()
{
    if (options_.stateFile.empty())
        return std::nullopt;
    const std::filesystem::path& file = options_.stateFile;
    const std::string forget = "; bórrelo para que el servidor empiece con sus datos de ejemplo";
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string folderName = folderOf(file);
    const std::string cannotKeep = "no se pueden guardar los registros del servidor en " + file.string() + ": ";
    if (const std::error_code created = foundation::createOwnerOnlyDirectories(folder))
        return cannotKeep + foundation::writeFailureCause(created, folderName);
    // One server per records file, for as long as it lives: a second would hand out the same
    // order numbers and write its own records over the first one's. The lock file stays beside
    // the records (removing it would let two servers lock two files of one name).
    const std::filesystem::path lockFile = file.string() + ".lock";
    const int lockDescriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockDescriptor < 0)
        return cannotKeep + foundation::writeFailureCause(std::error_code(errno, std::generic_category()), folderName);
    // LOCK_NB makes the call return at once instead of waiting for the other server to end.
    // EWOULDBLOCK is the one error that says somebody else has the lock.
    if (::flock(lockDescriptor, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close(), which may set errno itself.
        const int failure = errno;
        ::close(lockDescriptor);
        if (failure == EWOULDBLOCK) {
            stateHeldByAnother_ = true;
            return "otro servidor local ya guarda sus registros en " + file.string() + "; párelo antes, o use otro fichero (--state)";
        }
        // A file system without locks cannot tell; the server runs as before.
    } else {
        stateLock_ = lockDescriptor;
    }
    std::error_code error;
    // symlink_status() does not follow a link, so a link that leads nowhere counts as present and
    // is reported as unreadable. Only when there is nothing of that name does the server start
    // from its fixtures.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        std::optional<std::string> text = foundation::readRegularFile(file);
        if (!text)
            return "no se pueden leer los registros del servidor en " + file.string() + " (no es un fichero que se pueda leer)" + forget;
        // The reverse of what saveState() does: the placeholder becomes the address of this run.
        auto document = json::parseObject(replaceAll(*text, "{{BASE}}", baseURL()));
        const auto root = document ? std::optional(document->root()) : std::nullopt;
        const auto version = root ? root->member("version") : std::nullopt;
        const auto next = root ? root->member("nextOrderNumber") : std::nullopt;
        const auto sheets = root ? root->member("sellingSheets") : std::nullopt;
        const auto quotas = root ? root->member("activations") : std::nullopt;
        const auto orders = root ? root->member("orders") : std::nullopt;
        // A version that is missing or no integer does not equal the expected one either. The
        // ledgers come last and are restored one after another, so when one refuses, those before
        // it have already taken their part of the file.
        if (!version || version->asInt64() != stateVersion || !next || !next->asInt64() || !sheets || !quotas || !orders
            || !orders_->restore(*orders) || !sellingSheets_->restore(*sheets) || !activations_->restore(*quotas))
            return "los registros del servidor en " + file.string() + " están dañados o son de otra versión" + forget;
        // Records kept before the first number was kept gave theirs from firstOrderNumber on.
        const auto first = root->member("firstNumber");
        std::lock_guard lock(mutex_);
        nextOrderNumber_ = *next->asInt64();
        // A file with neither the first number nor a last one that reaches firstOrderNumber has
        // given out none, and the value stays empty until the first upload.
        if (first && first->asInt64())
            firstNumberGiven_ = *first->asInt64();
        else if (nextOrderNumber_ >= firstOrderNumber)
            firstNumberGiven_ = firstOrderNumber;
    }
    // A folder that takes no writes is said now, not after the first order is lost.
    std::filesystem::path probe;
    // Making a file shows what looking at permissions may not, such as a file system mounted
    // read-only. The trial file has a name of its own and is removed again, so the records are not
    // touched.
    const int descriptor = foundation::createTemporaryFile(folder, true, probe);
    if (descriptor < 0)
        return cannotKeep + foundation::writeFailureCause(std::error_code(errno, std::generic_category()), folderName);
    ::close(descriptor);
    std::filesystem::remove(probe, error);
    return std::nullopt;
}

// Called by the route after a 200 from an endpoint that changes records, in that request's own
// thread. Without a records file everything lives in memory only.
void DevServer::saveState()
{
    if (options_.stateFile.empty())
        return;
    // One writer at a time, each writing everything as it stands then: the last write holds every change.
    std::lock_guard lock(stateMutex_);
    long long next = 0;
    std::optional<long long> first;
    {
        // Held just long enough to copy the two numbers, and released before the ledgers are asked
        // for their state. stateMutex_ is always taken before mutex_ here; code that took them the
        // other way round could block both threads.
        std::lock_guard numbers(mutex_);
        next = nextOrderNumber_;
        first = firstNumberGiven_;
    }
    // The ledgers give finished JSON, which goes in as it is. The keys have to be those that
    // openState() looks up. Without a readable quota fixture an empty list is written, because a
    // file lacking that member would be refused at the next start.
    const std::string text = R"({"version":)" + std::to_string(stateVersion) + R"(,"nextOrderNumber":)" + std::to_string(next)
        + (first ? R"(,"firstNumber":)" + std::to_string(*first) : std::string())
        + R"(,"orders":)" + orders_->state() + R"(,"sellingSheets":)" + sellingSheets_->state()
        + R"(,"activations":)" + activations_->state().value_or(R"({"activations":[]})") + "}";
    // This server's addresses are kept as {{BASE}}: the next start may listen on another port.
    const foundation::WriteResult written = foundation::writeFileAtomically(options_.stateFile, replaceAll(text, baseURL(), "{{BASE}}") + "\n");
    // A failed save does not fail the request, which has been accepted already. The records stay
    // in memory, and the next save writes all of them again.
    if (!written)
        std::fprintf(stderr, "devserver: aviso: no se pudieron guardar los registros en %s (%s): lo recibido desde el último guardado se "
                             "perderá al parar el servidor\n",
            options_.stateFile.c_str(), foundation::writeFailureCause(written.error, folderOf(options_.stateFile)).c_str());
}
