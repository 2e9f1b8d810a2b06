#pragma once

// The application as the layers below it reach it: the cursor the widgets show, the localized
// strings, deferred deletion and the background loader's calls.

#include <string>

namespace Brio {

class BrioAppBase;

// Anything the application deletes at the end of the frame.
class DeferredObject {
public:
    virtual ~DeferredObject() = default;
};

// Implemented by the application (BrioAppBase): each hook makes the application's call of the
// same purpose.
class AppHooks {
public:
    virtual ~AppHooks() = default;

    // The application itself, for the widgets' GetApp.
    virtual BrioAppBase* HookedApp() = 0;
    // The cursor shown (an index of the application's cursors), and setting it.
    virtual int CurrentCursor() = 0;
    virtual void ChangeCursor(int cursor) = 0;
    // Whether the custom cursors are on.
    virtual bool CustomCursorsShown() = 0;
    // The localized string of an id (the id itself when it has none), and setting one.
    virtual std::wstring LocalizedString(const std::string& id) const = 0;
    virtual void StoreString(const std::string& id, const std::wstring& text) = 0;
    // Deletes the object at the end of the frame.
    virtual void DeleteLater(DeferredObject* object) = 0;
    // The background loader: a batch of groups starts (with its record total), loads one group
    // on the loader's thread (false when it failed or loading was stopped), and the batch ends.
    virtual bool LoaderStarting(int total) = 0;
    virtual bool LoadGroup(const std::string& name) = 0;
    virtual void LoaderDone() = 0;
    // Whether a reading under way should end because the program is ending. Any thread.
    virtual bool StopRequested() const = 0;
};

// The one application as its hooks, set and cleared with gApp.
extern AppHooks* gAppHooks;

} // namespace Brio
