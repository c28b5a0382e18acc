#pragma once

// What the lower floors (io, database, phase) ask of the core application,
// without including it: CVX_coreApp.h pulls in the Gibbs system, the node
// manager, the database manager and the defaults model. Defined in
// app/app_services.cpp on CVX_coreApp::instance().

class CVXGibbs;

namespace vx::app {

// Reports the text in the Error category (unless reports are switched off).
void reportError(const char* text);
// Passes the text to the status hook of the host; force shows it even when the
// host throttles status updates.
void showStatusText(const char* text, bool force = false);
// False when no stop is pending or the stop confirmation declined it (which
// clears the request); true when the running calculation must stop.
bool isStopConfirmed();
// The value of the key under path in the defaults tree as a new[] text the
// caller deletes, or null when there is no such value.
char* defaultValue(const char* path, const char* name);
// True while a long calculation runs (the busy word of VXC_IsBusy).
bool isBusy();
// The default Gibbs system of the process.
CVXGibbs& defaultSystem();

} // namespace vx::app
