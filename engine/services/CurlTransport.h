#pragma once
// The native HTTP transport: libcurl on one worker thread.

#include <memory>

#include "engine/services/HttpTransport.h"

namespace engine {

/// Transfers one at a time, in the order started, on a thread of their own; only http and https
/// are spoken and https peers are verified against the system's certificates.
std::unique_ptr<HttpTransport> makeCurlTransport();

}  // namespace engine
