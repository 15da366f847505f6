#pragma once

#include <QByteArrayView>
#include <optional>
#include <xcb/xcb.h>

// Qt's own connection to the X server, for the few things Qt does not tell.
namespace X11Connection {

// None where the program does not run on X11.
xcb_connection_t* current();
// The atom of that name, made when the server has none yet.
std::optional<xcb_atom_t> atom(xcb_connection_t* connection, QByteArrayView name);

} // namespace X11Connection
