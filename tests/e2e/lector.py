#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears of the running program, through AT-SPI as a reader asks for it:

- the main window is a frame named by its caption; no unnamed frame or filler (the bevels) shows;
- the list is a table of three columns headed "Dirección IP", "Servidor" and "Tipo", one row per
  entry, each cell the text the user sees (no sort key);
- the two combo boxes are named "Tipo" and "Buscar en", their text being what they hold, and tabbing
  through the window lands the focus once on each;
- a sweep opens a dialog named "Comprobar todos"; its field has the focus and tells each change of
  its "Comprobando: " line; the gauge gives its percentage as text, as it shows it.

Usage: lector.py PID WINDOW ENTRIES (the program's process, its main window's X id, the list's size)
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

pid, ventana, entradas = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
fallos = []
eventos = []


def fallo(texto):
    fallos.append(texto)
    print("FAIL: " + texto, file=sys.stderr)


def al_llegar(e):
    try:
        eventos.append((e.type, e.source.getRoleName(), e.source.name, e.detail1, e.any_data))
    except Exception:  # an object gone meanwhile
        pass


def esperar(segundos, condicion=lambda: False):
    """Lets events arrive for up to `segundos`, or until `condicion` holds."""
    fin = time.time() + segundos
    contexto = GLib.MainContext.default()
    while time.time() < fin:
        while contexto.iteration(False):
            pass
        if condicion():
            return True
        time.sleep(0.02)
    return condicion()


def arbol(o):
    yield o
    for i in range(o.childCount):
        hijo = o.getChildAtIndex(i)
        if hijo is not None:
            yield from arbol(hijo)


def buscar(raiz, papel, nombre=None):
    return [o for o in arbol(raiz) if o.getRoleName() == papel and (nombre is None or o.name == nombre)]


def texto_de(o):
    t = o.queryText()
    return t.getText(0, t.characterCount)


def tecla(*teclas):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *teclas], check=True)


def ventanas_visibles():
    salida = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    return set(salida.stdout.split())


def enfocado(o):
    try:
        return o.getState().contains(pyatspi.STATE_FOCUSED)
    except GLib.GError:  # gone meanwhile
        return False


def aplicacion():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


pyatspi.Registry.registerEventListener(al_llegar, "object:state-changed:focused", "object:text-changed:insert")
app = None
esperar(10, lambda: (globals().__setitem__("app", aplicacion()) or app) is not None)
if app is None:
    print("FAIL: the program is not on the accessibility bus", file=sys.stderr)
    sys.exit(1)

# The main window.
marcos = [app.getChildAtIndex(i) for i in range(app.childCount)]
principal = [m for m in marcos if m.getRoleName() == "frame" and m.name == "Tolvena v1.2"]
if len(principal) != 1:
    fallo(f"the main window is not one frame named by its caption: {[(m.getRoleName(), m.name) for m in marcos]}")
    sys.exit(1)
principal = principal[0]
sin_nombre = [o.getRoleName() for o in arbol(principal) if o.getRoleName() in ("frame", "filler") and not o.name]
if sin_nombre:
    fallo(f"unnamed frames or fillers are shown: {sin_nombre}")

# The list.
tablas = buscar(principal, "table", "Lista de servidores")
if len(tablas) != 1:
    fallo("no table named \"Lista de servidores\"")
else:
    tabla = tablas[0].queryTable()
    cabeceras = [tabla.getColumnHeader(c).name for c in range(tabla.nColumns)]
    if cabeceras != ["Dirección IP", "Servidor", "Tipo"]:
        fallo(f"the table's columns are {cabeceras}")
    if tabla.nRows != entradas:
        fallo(f"the table has {tabla.nRows} rows, not {entradas}")
    hijos = [(h.getRoleName(), h.name) for h in arbol(tablas[0])][1:]
    celdas = [n for papel, n in hijos if papel == "table cell"]
    if len(celdas) != 3 * entradas or [p for p, _ in hijos[:3]] != ["table column header"] * 3:
        fallo(f"the table's children are not three headers and three cells a row: {hijos[:8]}")
    # Each row as the user sees it: entry N is 127.0.0.N at 10.9.9.N of type T(N mod 3).
    for fila in range(tabla.nRows):
        ip, nombre, tipo = (tabla.getAccessibleAt(fila, c).name for c in range(3))
        n = nombre.rsplit(".", 1)[-1]
        if (ip, nombre, tipo) != (f"10.9.9.{n}", f"127.0.0.{n}", f"T{int(n) % 3}" if n.isdigit() else None):
            fallo(f"row {fila} reads {[ip, nombre, tipo]}")
            break

# The combo boxes.
for nombre, valor in (("Tipo", "Escoja Tipo..."), ("Buscar en", "Servidor")):
    combos = buscar(principal, "combo box", nombre)
    if len(combos) != 1:
        fallo(f"no combo box named \"{nombre}\": {[c.name for c in buscar(principal, 'combo box')]}")
        continue
    campos = buscar(combos[0], "text")
    if len(campos) != 1 or texto_de(campos[0]) != valor:
        fallo(f"the combo box \"{nombre}\" does not hold \"{valor}\"")

# Tabbing from the name field through the window: the focus lands once on each combo box.
campo = buscar(principal, "text", "Servidor:")
if campo:
    campo[0].queryComponent().grabFocus()
    esperar(5, lambda: enfocado(campo[0]))
esperar(0.5)
eventos.clear()


def focos():
    return sum(1 for tipo, _, _, d1, _ in eventos if tipo.endswith("focused") and d1 == 1)


# Each Tab moves the focus, which is told: the next key waits for that, however slow the machine.
for _ in range(6):
    antes = focos()
    tecla("Tab")
    esperar(5, lambda: focos() > antes)
esperar(0.3)
enfocados = [(papel, nombre) for tipo, papel, nombre, d1, _ in eventos if tipo.endswith("focused") and d1 == 1]
# The list's current cell is told as one the user sees: an address, never the key column's text.
celdas = [nombre for papel, nombre in enfocados if papel == "table cell"]
if not celdas or any(not n.startswith("10.9.9.") for n in celdas):
    fallo(f"tabbing into the list focused the cells {celdas}")
for nombre in ("Tipo", "Buscar en"):
    veces = sum(1 for p in enfocados if p[1] == nombre)
    if veces != 1 or ("combo box", nombre) not in enfocados:
        fallo(f"tabbing focused \"{nombre}\" {veces} times: {enfocados}")

# A sweep, from the list's pop-up menu: a press on the first row selects it, the menu opens on the
# release, T is "Comprobar &Todos".
eventos.clear()
abiertas = ventanas_visibles()
subprocess.run(["xdotool", "mousemove", "--window", ventana, "100", "106", "click", "3"], check=True)
# The menu is a window of its own (readers are not shown it): T goes to it once it is up.
if not esperar(5, lambda: ventanas_visibles() - abiertas):
    fallo("the list's pop-up menu did not open")
tecla("t")


def ventanas():
    """The program's windows as (object, role, name), leaving out any that went while asked about."""
    hallados = []
    for i in range(app.childCount):
        try:
            o = app.getChildAtIndex(i)
            if o is not None:
                hallados.append((o, o.getRoleName(), o.name))
        except GLib.GError:  # the window closed meanwhile
            pass
    return hallados


def dialogo():
    return next((o for o, papel, _ in ventanas() if papel == "dialog"), None)


if not esperar(5, lambda: dialogo() is not None):
    fallo(f"no dialog: {[(papel, nombre) for _, papel, nombre in ventanas()]}")
else:
    d = dialogo()
    if d.name != "Comprobar todos":
        fallo(f"the sweep's dialog is named \"{d.name}\"")
    sin_nombre = [o.getRoleName() for o in arbol(d) if o.getRoleName() in ("frame", "filler") and not o.name]
    if sin_nombre:
        fallo(f"unnamed frames or fillers are shown in the dialog: {sin_nombre}")
    barras = buscar(d, "progress bar")
    campos = buscar(d, "text")
    if len(barras) != 1 or len(campos) != 1:
        fallo(f"the dialog holds {[(o.getRoleName(), o.name) for o in arbol(d)]}")
    else:
        esperar(1.5)
        barra = barras[0]
        valor = barra.queryValue()
        # The sweep moves the gauge on while its value and its text are asked for one after the
        # other: a pair is taken only where the value did not move meanwhile (it only grows).
        for _ in range(20):
            actual, maximo, texto = valor.currentValue, valor.maximumValue, texto_de(barra)
            if valor.currentValue == actual:
                break
        if maximo != entradas or texto != f"{int(100 * actual // maximo)}%":
            fallo(f"the gauge at {actual} of {maximo} gives \"{texto}\" as its text")
        if not campos[0].getState().contains(pyatspi.STATE_FOCUSED):
            fallo("the field of the sweep's dialog does not have the focus")
        lineas = {a for tipo, papel, nombre, _, a in eventos if tipo.startswith("object:text-changed:insert")
                  and papel == "text" and isinstance(a, str) and a.startswith("Comprobando: ")}
        if len(lineas) < 2:
            fallo(f"the field told no changes of its line: {sorted(lineas)}")
        print(f"dialog \"{d.name}\"; gauge {actual} of {maximo}, \"{texto}\"; lines told: {len(lineas)}")
    esperar(10, lambda: dialogo() is None)

if fallos:
    sys.exit(1)
print("PASS: frame \"Tolvena v1.2\"; table of \"Dirección IP\", \"Servidor\", \"Tipo\"; combo boxes \"Tipo\" and"
      " \"Buscar en\", focused once each; dialog \"Comprobar todos\" with its line told and its gauge's percentage")
