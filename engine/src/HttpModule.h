// The boundary of the HTTP module (kite_http): libcurl and the libraries it
// brings (TLS, Kerberos, LDAP, SSH, HTTP/2, IDN, ...) are loaded with the
// module, on the first request, not with every process that links the
// engine. The module holds the transfers; it sees none of the engine's
// state, keeps no log of its own (a failure is the outcome's error text)
// and is built with the engine, so the engine's types cross the boundary.
// Loaded once per process and never unloaded. Internal to the engine.
#pragma once

#include <atomic>

#include "HttpTransfer.h"

namespace kite {
namespace detail {

constexpr const char* kHttpModuleFile = "kite_http.so";
constexpr const char* kHttpModuleEntriesSymbol = "kite_http_entries";
// The error of every request while the module cannot be loaded.
constexpr const char* kHttpModuleUnavailable =
    "HTTP module unavailable (kite_http.so did not load)";

// One transfer's connection cache, owned by the module.
struct HttpModuleTransfer;

// The module's exported functions.
struct HttpModuleEntries {
  // A new transfer, or null when libcurl does not start.
  HttpModuleTransfer* (*createTransfer)();
  // Blocks until `job` is done, failed or `abort` is seen (after wake), then
  // fills `outcome`.
  void (*perform)(HttpModuleTransfer* transfer, const HttpJob* job, const std::atomic<bool>* abort,
                  HttpOutcome* outcome);
  // From any thread: a blocked perform looks at its `abort` at once.
  void (*wake)(HttpModuleTransfer* transfer);
  void (*destroyTransfer)(HttpModuleTransfer* transfer);
};

// From the engine: the module's entries, loading it on the first call
// (thread-safe); null, logged once, when it does not load.
const HttpModuleEntries* httpModule();
// The entries of the module `file`, beside the executable or at
// `buildPath`; null after a log line. Not cached: httpModule() is the one
// the client uses.
const HttpModuleEntries* loadHttpModule(const char* file, const char* buildPath);

}  // namespace detail
}  // namespace kite
