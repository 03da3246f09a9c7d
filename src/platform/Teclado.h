// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractButton;
class QKeyEvent;

// Keys as the original platform's controls take them.

// The character a key press types, as the code page's byte: Enter types a carriage return (with
// Ctrl a line feed), Backspace 8, Escape 27; -1 for keys that type nothing (Tab, Delete, access
// keys, keys without text).
int CaracterTecleado(const QKeyEvent* evento);
// What Enter types, as CaracterTecleado gives it; with Ctrl, the line feed that does not act.
constexpr int CaracterEnter = '\r';
constexpr int CaracterCtrlEnter = '\n';

// Enter on the focused button clicks it, as Space does.
void EnterPulsaBoton(QAbstractButton* boton);
