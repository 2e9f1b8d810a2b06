#pragma once
// What a button tells its listener.

namespace Brio {

// What a button tells its listener, by the button's id. A listener overrides whichever form
// of ButtonPress suits it; ButtonDepress is the click.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    // Button 0 left, 1 right, 2 middle.
    virtual void ButtonPress(int id, int button, int clickCount) { (void)button; ButtonPress(id, clickCount); }
    virtual void ButtonPress(int id, int clickCount) { (void)clickCount; ButtonPress(id); }
    virtual void ButtonPress(int id) { (void)id; }
    virtual void ButtonDepress(int id, int button) = 0;
    // Once per frame while pressed with the mouse over it.
    virtual void ButtonHeld(int id) { (void)id; }
    virtual void ButtonMouseEnter(int id) { (void)id; }
    virtual void ButtonMouseLeave(int id) { (void)id; }
    virtual void ButtonMouseMove(int id, int x, int y) { (void)id; (void)x; (void)y; }
    virtual void ButtonMouseDrag(int id, int x, int y) { (void)id; (void)x; (void)y; }
};

} // namespace Brio
