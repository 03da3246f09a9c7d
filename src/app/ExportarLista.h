// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ListaEntradas;
class QWidget;

// Taking the list out: Qt's save dialog titled "Exportar lista", the format chosen by its filter
// (CSV, the default; hosts; Tolvena). Writes by replace and changes neither the list nor the data
// file: the data file itself is refused as a target. Throws EInOutError.
void ExportarListaClick(QWidget* dueno, const ListaEntradas& lista);
