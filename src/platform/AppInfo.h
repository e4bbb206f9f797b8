#pragma once

// The maker's web site, named in messages and used by the web links.
inline constexpr const char* MakerHost = "www.ostrabel.com";
