#pragma once

// Signals sent to the process.
namespace platform {

// SIGTERM, SIGINT and SIGHUP ask the program to end: the handlers only note the request.
void InstallTerminationHandlers();
bool TerminationRequested();
// Notes a request as the handlers do.
void RequestTermination();
void ClearTerminationRequest();

// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) inside RunGuarded is handed to the guard's
// reporter. Any other fault writes the signal and the call stack to standard error and ends
// the process with exit code 128 + signal number. The handlers run on a stack of their own
// (set up for the calling thread), so that a stack overflow is caught too.
void InstallFaultHandlers();

// Called inside the signal handler: the signal number and the context the handler was given
// (for WalkStack). Only what is safe in a signal handler may be done here.
using FaultReporter = void (*)(int signal, const void* signalContext);

// Runs body(data) under a fault guard of the calling thread. A fault inside it calls report,
// then abandons body: RunGuarded returns false, and the objects of the abandoned calls are
// not destroyed (locks they hold stay held). True when body returned; exceptions pass
// through. Without InstallFaultHandlers a fault is not caught.
bool RunGuarded(void (*body)(void*), void* data, FaultReporter report);

} // namespace platform
