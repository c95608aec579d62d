#pragma once

class QWidget;

// Takes a top-level window out of the program's window group on X11: its
// group leader becomes the window itself. A window manager keeps a modal
// dialog without an owner (the main dialog) above every window of its group,
// even one the user has just activated: a window out of the group comes to
// the top when activated, as any other program's. Must be called before the
// window is first shown; does nothing on other platforms (Wayland, offscreen).
void LeaveWindowGroup(QWidget* window);
