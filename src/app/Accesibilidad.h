// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

// How a screen reader meets the main window's own classes; before the window is built, so that no
// control is read another way first.
void PrepararLectores();
// The main window's controls that need a name or a label given.
struct ControlesParaLectores {
    QLabel& etiquetaServidor;
    QLineEdit& servidor;
    QComboBox& tipo;
    QTableView& lista;
    QComboBox& buscarEn;
    QLineEdit& textoBuscado;
};
// The names a screen reader says for the main window's controls. Buttons, group boxes and menu
// items are named by their own texts; the fields by the label beside them or by a name here. The
// window is a frame named by its caption; the list a table of the three columns shown.
void NombrarParaLectores(const ControlesParaLectores& c);
