// The system's text for a Windows error code (GetLastError), for messages.
#pragma once

#include <string>

namespace platform {

// The text without its closing full stop and line break; "system error N" when the system has none.
std::string SystemReason(unsigned long code);

}  // namespace platform
