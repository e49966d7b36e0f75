// Internal to MvCore: the one mutex over all registries and model/listener links.
#pragma once

#include <mutex>

// Never held while a model or listener is called, so callbacks may connect, publish or destroy.
std::mutex& mv_linkMutex();

using Mv_LinkGuard = std::lock_guard<std::mutex>;
