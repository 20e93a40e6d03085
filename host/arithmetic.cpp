// The checked arithmetic: the few math operations that raise run-time errors.
#include <cmath>

#include "host/host.h"
#include "host/host_impl.h"

namespace host {

namespace {
constexpr double PI_DOUBLE = 3.141592653589793;
}

double Host::log_checked(double x) {
    // Each checked operation returns 0 without working while an earlier error is pending.
    if (impl_->error_pending()) return 0;
    if (x <= 0) {  // -0 too; NaN passes and gives NaN
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return 0;
    }
    return std::log(x);
}

long double Host::power_checked(long double base, long double exponent) {
    if (impl_->error_pending()) return 0;
    // A negative base needs a whole exponent: (-8)^2 gives 64, while (-8)^0.5 or a NaN exponent
    // raises illegal function call.
    if (base < 0 && (std::isnan(exponent) || exponent != std::floor(exponent))) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return 0;
    }
    return std::pow(base, exponent);
}

long double Host::pi_value(double x, int32_t flag) {
    if (impl_->error_pending()) return 0;
    // Pi is the double constant widened, so x*pi is computed in long double from a
    // double-precision pi.
    const long double pi = PI_DOUBLE;
    return flag != 0 ? static_cast<long double>(x) * pi : pi;
}

uint32_t Host::array_index_check(uint32_t offset, uint32_t count) {
    if (impl_->error_pending()) return 0;
    // Valid offsets run from 0 to count-1: 91 against 92 passes, while 92 raises the subscript
    // error and gives 0.
    if (offset < count) return offset;
    raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
    return 0;
}

}  // namespace host
