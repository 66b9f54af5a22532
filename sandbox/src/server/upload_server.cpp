#include "sandbox/upload_server.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

#include "sandbox/cors.hpp"
#include "sandbox/http.hpp"
#include "sandbox/loopback_certificate.hpp"

namespace sandbox {
namespace {

// The captured token is 32 lowercase hex characters; any other path misses the route and gets the
// 404 error answer.
constexpr const char* k_token_path = "/upload/([0-9a-f]{32})";
// A refused body up to this much past the limit is read and dropped so that the client reads the
// answer; a larger one is cut off.
constexpr std::size_t k_drain_slack = std::size_t{64} * 1024 * 1024;

struct UploadTarget {
    std::string content_type;
    bool arrived = false;
};

// The media type of a Content-Type header, without parameters, in lower case.
std::string media_type(const std::string& header) {
    // For " Image/PNG ; q=1" the result is "image/png"; an empty or all-blank header gives an
    // empty string.
    std::string out = header.substr(0, header.find(';'));
    out.erase(out.find_last_not_of(" \t") + 1);
    out.erase(0, std::min(out.size(), out.find_first_not_of(" \t")));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Waits out a scripted stall in short steps so that stopping the service is not held up.
void hold(App& a, std::optional<std::int64_t> ms) {
    // Without a duration the stall lasts until the service stops; with one, it ends after that
    // many milliseconds or at stop, whichever comes first.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms.value_or(0));
    while (!a.stopping && (!ms || std::chrono::steady_clock::now() < until))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Adds the CORS headers to the error response so a browser client is allowed to read it.
void answer_error(const httplib::Request& req, httplib::Response& res, const ApiError& e) {
    write_error(res, e);
    apply_cors(req, res);
}

// Yields no value for an unknown token; arrived reflects whether uploaded_at is set.
Result<std::optional<UploadTarget>> find_target(App& a, const std::string& token) {
    return a.db->first<UploadTarget>(
        "SELECT content_type, uploaded_at IS NOT NULL FROM ad_asset_uploads WHERE token = ?",
        {token}, [](const Row& r) {
            return UploadTarget{r.text(0), r.integer(1) != 0};
        });
}

// Checks run in a fixed order and stop at the first failure: lookup error 500, unknown token 404,
// already uploaded 409, then a scripted 403 or stall, wrong media type 400, and declared size over
// the limit 413. Only then is the body read, and it may still prove too large or empty. The final
// update requires uploaded_at to still be NULL, so when two uploads race only one is stored and
// the other gets 409.
void put_upload(App& a, const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader) {
    const std::string token = req.matches[1];
    const std::size_t limit = a.options.upload_max_bytes;
    std::size_t declared = 0;
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        // A missing or unparsable Content-Length leaves declared at 0, so the size is then judged
        // only by the bytes actually read.
        std::from_chars(text.data(), text.data() + text.size(), declared);
    }
    std::string bytes;
    bool over = false;
    bool read = false;
    // Reads the body, keeping at most `limit` bytes; a body far over the limit is not read at all.
    auto read_body = [&]() {
        if (read) return;
        read = true;
        // With a 10 MiB limit, a declared 80 MiB body exceeds 10 + 64 MiB and is never read, so
        // the connection is closed instead. A declared 50 MiB body is read and dropped.
        if (declared > limit + k_drain_slack) {
            over = true;
            res.set_header("Connection", "close");
            return;
        }
        if (declared > 0 && declared <= limit) bytes.reserve(declared);
        // Once the total would pass the limit, the kept bytes are dropped and later chunks are
        // discarded too. Returning true keeps the reader draining the rest of the body.
        reader([&](const char* data, std::size_t length) {
            if (!over && bytes.size() + length <= limit) {
                bytes.append(data, length);
            } else {
                over = true;
                bytes.clear();
            }
            return true;
        });
    };
    // Reading the body before answering lets the client finish sending and then read the refusal.
    auto refuse = [&](int status, std::string message) {
        read_body();
        answer_error(req, res, {status, std::move(message)});
    };

    auto target = find_target(a, token);
    if (!target) return refuse(500, target.error().message);
    if (!*target) return refuse(404, "no upload address " + token);
    if ((*target)->arrived) return refuse(409, "a file was already uploaded to this address");
    if (auto scripted = a.uploads.take_upload()) {
        if (scripted->outcome == UploadOutcome::forbidden)
            return refuse(403, "Access denied: the storage refused this upload");
        hold(a, scripted->stall_ms);
        // A stall cut short by stop() answers 503 instead of storing anything.
        if (a.stopping) return refuse(503, "the service is stopping");
    }
    const std::string sent_type = media_type(req.get_header_value("Content-Type"));
    if (sent_type != (*target)->content_type)
        return refuse(400, "Content-Type must be " + (*target)->content_type +
                               ", the type this upload address was issued for");
    if (declared > limit) return refuse(413, "the file is larger than the upload limit");
    read_body();
    if (over) return answer_error(req, res, {413, "the file is larger than the upload limit"});
    if (bytes.empty()) return answer_error(req, res, {400, "the uploaded file is empty"});
    const auto size = static_cast<std::int64_t>(bytes.size());
    auto stored = a.db->execute(
        "UPDATE ad_asset_uploads SET bytes = ?, byte_count = ?, uploaded_at = ? WHERE token = ? "
        "AND uploaded_at IS NULL",
        {Blob{std::move(bytes)}, size, a.now_ms(), token});
    if (!stored) return answer_error(req, res, {500, stored.error().message});
    // No row changed means another upload for this token was stored after the check at the start.
    if (*stored == 0)
        return answer_error(req, res, {409, "a file was already uploaded to this address"});
    write_reply(res, Reply::of({{"uploaded", true}, {"size", size}}));
    apply_cors(req, res);
}

// Only a completed upload is found, and it is served with the content type the address was issued
// for.
void get_upload(App& a, const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.matches[1];
    struct Stored {
        std::string content_type;
        std::string bytes;
    };
    auto found = a.db->first<Stored>(
        "SELECT content_type, bytes FROM ad_asset_uploads WHERE token = ? AND uploaded_at IS NOT "
        "NULL",
        {token}, [](const Row& r) {
            return Stored{r.text(0), r.bytes(1)};
        });
    if (!found) return answer_error(req, res, {500, found.error().message});
    if (!*found) return answer_error(req, res, {404, "no file at upload address " + token});
    res.status = 200;
    res.set_content((*found)->bytes, (*found)->content_type);
    apply_cors(req, res);
}

}  // namespace

UploadServer::UploadServer(App& a) : m_app(a) {}

UploadServer::~UploadServer() {
    stop();
}

Result<int> UploadServer::start() {
    // A new certificate is generated on each start.
    auto certificate = TAVRIN_TRY(make_loopback_certificate());
    // The server takes its own references to the certificate and key.
    m_server =
        std::make_unique<httplib::SSLServer>(certificate.certificate.get(), certificate.key.get());
    if (!m_server->is_valid()) return internal_error("cannot set up TLS for the upload listener");
    if (const auto& path = m_app.options.upload_certificate_path; !path.empty())
        TAVRIN_TRY(write_certificate_pem(*certificate.certificate, path));
    install_handlers();
    // Uploads listen on the loopback address whatever host the main server uses.
    const std::string host = "127.0.0.1";
    int port = m_app.options.upload_port;
    if (port == 0) {
        port = m_server->bind_to_any_port(host);
        if (port < 0) return internal_error("cannot listen for uploads on " + host);
    } else if (!m_server->bind_to_port(host, port)) {
        return internal_error("cannot listen for uploads on " + host + ":" + std::to_string(port) +
                              " (is another service using the port?)");
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that is already running, so do not hand out a half-started one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_server->is_running()) return internal_error("the upload listener did not start");
    return port;
}

// Stops the listener if one was made, then joins its thread; a second call, such as the
// destructor's, finds nothing left to join.
void UploadServer::stop() {
    if (m_server) m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

void UploadServer::install_handlers() {
    App& a = m_app;
    m_server->set_read_timeout(30);
    m_server->set_write_timeout(30);
    m_server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "OPTIONS") {
            answer_preflight(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        // The connection is closed because the refused request's body is left unread.
        if (apply_cors(req, res) == CorsVerdict::refused) {
            write_error(res, {403, "origin " + req.get_header_value("Origin") + " is not allowed"});
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                        httplib::Response& res) {
        // Answers the handlers wrote themselves, and any 204, pass through untouched.
        if (!res.body.empty() || res.status == 204)
            return httplib::Server::HandlerResponse::Unhandled;
        std::string message = res.status == 404
                                  ? "no upload endpoint " + req.method + " " + req.path
                                  : "the upload failed with status " + std::to_string(res.status);
        answer_error(req, res, {res.status, message});
        return httplib::Server::HandlerResponse::Handled;
    }));
    m_server->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            answer_error(req, res, {500, "the upload service failed"});
        });
    m_server->Put(k_token_path,
                  [&a](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { put_upload(a, req, res, reader); });
    m_server->Get(k_token_path, [&a](const httplib::Request& req, httplib::Response& res) {
        get_upload(a, req, res);
    });
}

}  // namespace sandbox
