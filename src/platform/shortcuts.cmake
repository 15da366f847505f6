# System-wide keyboard shortcuts: their stored form, X11 key grabs and the recorder control.
