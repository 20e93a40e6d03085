// The harness's calculator: made on first use, so runs of plain procedures do not
// need the dialogue linked in.
#include "tests/support/headless_impl.h"

namespace support {

calc::Calculator& HeadlessRun::calculator() {
    if (!impl_->calculator) impl_->calculator = std::make_unique<calc::Calculator>(impl_->host);
    return *impl_->calculator;
}

const calc::Calculator& HeadlessRun::calculator() const {
    if (!impl_->calculator) impl_->calculator = std::make_unique<calc::Calculator>(impl_->host);
    return *impl_->calculator;
}

void HeadlessRun::start() {
    calc::Calculator& calculator = this->calculator();
    impl_->run_on_thread([&calculator] { calculator.main_program(); });
}

}  // namespace support
