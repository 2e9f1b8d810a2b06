#pragma once

// Signals sent to the process.
namespace platform {

// SIGTERM, SIGINT and SIGHUP ask the program to end: the handlers only note the request.
void InstallTerminationHandlers();
bool TerminationRequested();
void ClearTerminationRequest();

// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) writes the signal and the call stack to standard
// error and ends the process with exit code 128 + signal number.
void InstallFaultHandlers();

} // namespace platform
