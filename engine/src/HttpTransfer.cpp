// The engine's side of a transfer: forwards to the HTTP module, or fails
// each job when there is none.
#include "HttpTransfer.h"

#include "HttpModule.h"

namespace kite {
namespace detail {

HttpTransfer::HttpTransfer(const HttpModuleEntries* module)
    : module_(module), transfer_(module ? module->createTransfer() : nullptr) {}

HttpTransfer::~HttpTransfer() {
  if (transfer_) module_->destroyTransfer(transfer_);
}

void HttpTransfer::wake() {
  if (transfer_) module_->wake(transfer_);
}

HttpOutcome HttpTransfer::perform(const HttpJob& job, const std::atomic<bool>& abort) {
  HttpOutcome out;
  if (!module_)
    out.error = kHttpModuleUnavailable;
  else if (!transfer_)
    out.error = "cannot start a transfer";
  else
    module_->perform(transfer_, &job, &abort, &out);
  return out;
}

}  // namespace detail
}  // namespace kite
