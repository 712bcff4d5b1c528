/*
 * Routes one request by its path and answers every outcome, failures included, with a Response.
 * HandleRequest limits the target's length, drops any fragment, splits path from query at the
 * first "?" and looks the path up in kRoutes. The method is checked only after a path matches, so
 * an unknown path with any method is NotFound, not MethodNotAllowed. RenderCode parses the query,
 * reads the render parameters and answers from the cache by PictureKey, rendering and storing only
 * on a miss.
 */
#include "service/routes.h"

#include "service/failure.h"
#include "service/limits.h"
#include "service/parameters.h"
#include "service/picture.h"
#include "service/query.h"

namespace qrlogo::service {
namespace {

constexpr std::string_view kAllowedMethods = "GET, HEAD";

Response FailureResponse(const Failure& failure) {
    StatusAndReason described = DescribeFailure(failure);
    Response response{
        described.status, "text/plain; charset=utf-8", std::move(described.reason) + "\n", {}};
    // Only a 405 answer carries the allowed methods.
    if (failure.error == ServiceError::MethodNotAllowed) response.allow = kAllowedMethods;
    return response;
}

Response RenderCode(std::string_view query, RenderCache& cache) {
    Outcome<Query> parsed = ParseQuery(query);
    if (const auto* failure = std::get_if<Failure>(&parsed)) return FailureResponse(*failure);
    Outcome<RenderParameters> read = ReadRenderParameters(std::get<Query>(parsed));
    if (const auto* failure = std::get_if<Failure>(&read)) return FailureResponse(*failure);
    const RenderParameters& parameters = std::get<RenderParameters>(read);

    std::string key = PictureKey(parameters);
    // Only successful renders are stored, so a request that fails is worked through again every
    // time.
    if (std::optional<std::string> cached = cache.Find(key)) {
        return Response{200, "image/png", std::move(*cached), {}};
    }
    Outcome<std::string> png = RenderQrPng(parameters);
    if (const auto* failure = std::get_if<Failure>(&png)) return FailureResponse(*failure);
    // The body is stored before it is moved into the response; swapping the two would store a
    // moved-from string.
    cache.Insert(std::move(key), std::get<std::string>(png));
    return Response{200, "image/png", std::move(std::get<std::string>(png)), {}};
}

Response Healthy(std::string_view, RenderCache&) {
    return Response{200, "text/plain; charset=utf-8", "ok\n", {}};
}

struct Route {
    std::string_view path;
    Response (*handler)(std::string_view query, RenderCache& cache);
};

// Paths are compared exactly: "/api.php/" or "/API.php" finds no route.
constexpr Route kRoutes[] = {
    {"/api.php", RenderCode},
    {"/healthz", Healthy},
};

}  // namespace

Response HandleRequest(const Request& request, RenderCache& cache) {
    // The length counts the whole target, fragment included.
    if (request.target.size() > kMaxTargetBytes) {
        return FailureResponse({ServiceError::TargetTooLong, {}});
    }
    // A fragment is never part of what a server is asked for.
    const std::string_view target = request.target.substr(0, request.target.find('#'));
    // Only the first "?" splits: "/api.php?text=a?b" gives the path "/api.php" and the query
    // "text=a?b".
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);

    for (const Route& route : kRoutes) {
        if (route.path != path) continue;
        // HEAD gets the same Response as GET, body included.
        if (request.method != "GET" && request.method != "HEAD") {
            return FailureResponse({ServiceError::MethodNotAllowed, {}});
        }
        return route.handler(query, cache);
    }
    return FailureResponse({ServiceError::NotFound, {}});
}

}  // namespace qrlogo::service
