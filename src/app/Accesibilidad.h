// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TForm1;

// The names a screen reader says for the main window's controls. Buttons, group boxes and menu
// items are named by their own texts; the fields by the label beside them or by a name here.
void NombrarParaLectores(TForm1& f);
