#pragma once

#include <string>
#include <variant>

namespace qrlogo::service {

// Why a request cannot be answered with a picture.
enum class ServiceError {
    NotFound,
    MethodNotAllowed,
    TargetTooLong,
    MalformedQuery,
    TooManyParameters,
    BadParameter,
    TextNotInCharset,
    TextTooLong,
    WidthTooSmall,
    RenderFailed,
};

struct Failure {
    ServiceError error;
    // The parameter at fault, or empty when the failure is not about one.
    std::string parameter;
};

// Why the service cannot start serving: the reason, for the one line it prints before it ends.
struct StartFailure {
    std::string reason;
};

// A result or the failure that prevented it: a request's Failure by default, or a StartFailure
// while the service sets itself up.
template <typename T, typename Error = Failure>
using Outcome = std::variant<T, Error>;

struct StatusAndReason {
    unsigned status;
    std::string reason;
};

// The one place that turns a failure into its HTTP status and short text/plain reason.
StatusAndReason DescribeFailure(const Failure& failure);

}  // namespace qrlogo::service
