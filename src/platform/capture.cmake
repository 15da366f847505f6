# Desktop services of the screen capture (screen access, screenshots, text recognition, the log).
