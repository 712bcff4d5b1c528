/*
 * Maps each ServiceError to its HTTP status and reason: 404 and 405 for routing, 414 for an
 * overlong target, 400 for bad input, and 500 for rendering.
 */
#include "service/failure.h"

#include "service/limits.h"

namespace qrlogo::service {

StatusAndReason DescribeFailure(const Failure& failure) {
    const std::string& name = failure.parameter;
    switch (failure.error) {
        case ServiceError::NotFound:
            return {404, "not found"};
        case ServiceError::MethodNotAllowed:
            return {405, "method not allowed"};
        case ServiceError::TargetTooLong:
            return {414, "request target too long"};
        case ServiceError::MalformedQuery:
            return {400, "malformed percent escape in parameter " + name};
        case ServiceError::TooManyParameters:
            // The stated maximum follows kMaxQueryItems, so the text stays right when that limit
            // changes.
            return {400, "too many query parameters: at most " + std::to_string(kMaxQueryItems)};
        case ServiceError::BadParameter:
            return {400, "bad value for parameter " + name};
        case ServiceError::TextNotInCharset:
            return {400, "parameter text is not valid in the given charset"};
        case ServiceError::TextTooLong:
            return {400, "text does not fit a QR code"};
        case ServiceError::WidthTooSmall:
            return {400, "parameter w too small: not one pixel per module"};
        case ServiceError::RenderFailed:
            return {500, "rendering failed"};
    }
    // Reached only for a value outside the named errors, since each named one returns above.
    return {500, "internal error"};
}

}  // namespace qrlogo::service
