#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

#include "window_shell/shell.hpp"

namespace window_shell {

std::string demangle(const char* mangled_name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled_name, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled_name);
}

void* StateRegistry::find(std::type_index type) const {
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_states.find(type); it != m_states.end()) return it->second.get();
    }
    // Asking for state that was never registered is a bug in the program, not a runtime
    // condition; continuing would only move the failure somewhere harder to read.
    std::fprintf(stderr,
                 "state not managed for type %s; register it with builder::manage before the "
                 "application is built\n",
                 demangle(type.name()).c_str());
    std::abort();
}

}  // namespace window_shell
