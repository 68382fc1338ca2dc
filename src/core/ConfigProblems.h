// The settings the configuration files hold that the client refuses, and a login-server file
// that names no login server. Each problem is one line naming the file and the line ("login.cfg,
// line 2: ..."), said on stderr when found and kept for the login screens, which show it where a
// connect would otherwise fail without a reason. Main thread only.
#pragma once

#include <string>
#include <vector>

// Why a server setting ("a.b.c.d,port" or "host,port") cannot be used: empty when every group
// is 0-255, the port 1-65535 and a host name is given; else the reason, naming the part.
[[nodiscard]] std::string ServerAddressProblem(const std::string& text);

// The settings refused while the configuration files were read, and a login-server file that
// names no login server, each as one line naming the file and the line ("login.cfg, line 2:
// ..."), in the order found; each was also said on stderr. Emptied by ResetConfigSettings.
// tests only: the problems reach the player on stderr and in the login box; tests read the list itself.
const std::vector<std::string>& GetConfigProblems();
// While a file is read: its current line's setting is not used, for the reason given (one more
// problem, above).
void RefuseConfigLine(const char* key, const std::string& value, const std::string& reason);
// After the login-server file was read (its name as given): without a login server, or an edit
// server in its place, that is one more problem.
void CheckLoginServerNamed(const std::string& fileName);
// The text the login screens show when there is no login server to connect to: the problems
// found, or that the login-server file names none.
std::string NoLoginServerText();
