#pragma once
// What a typed server address and proxy port must look like to be of use: the game client
// reads "HOST,PORT" from login.cfg, and the update connects to the proxy port as a number.
// Each returns why the text will not do, or an empty text when it will.
#include <string>
#include <string_view>

namespace ostv {

std::string ServerAddressFault(std::string_view address);
// The empty text is allowed: no port given reads as 0, as it always has.
std::string ProxyPortFault(std::string_view port);

}  // namespace ostv
