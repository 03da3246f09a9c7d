#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program measured from outside, as a user meets it, on each shape of list.

For each shape (bench_tolvena --generar-forma, and the benchmark's own list), its file in list
order as the program saves it, on all cores and under `taskset -c 0,1`, each round in turn:
  - GNU sort of the same names (UTF-8, C.UTF-8) just before, the reference;
  - exec to the main window's MapNotify (an X client on the root window sees it), and VmRSS and
    VmHWM read the moment that event arrives;
  - while the pointer moves over the list every 10 ms, the main thread is looked at every
    millisecond (/proc/PID/task/PID/syscall); the window is held for the longest gap between two
    looks that find it waiting in poll;
  - the file rewritten from outside three times (one entry added, then renamed over it): the hold,
    and resident once each reload is done (no other thread uses CPU for 300 ms), and the peak of
    the three (VmHWM, cleared first);
  - a click on the "Dirección IP" header, then on "Servidor": the hold, the time to done (the last
    CPU a thread other than the main one used) and the peak during it (VmHWM, cleared first);
  - `tolvena --exportar csv` of the folder beside `iconv -f cp1252 -t utf-8` of the file, each
    its wall time and peak (the rusage of the child).
Then the load of 100,000 entries with 63,000 types against 1,000, from the benchmark program.
Prints one table: each target, each shape, each pinning, the figures of the rounds (lowest-highest)
beside their reference of the same runs.

Usage: fuera.py TOLVENA BENCH_TOLVENA [N] [ROUNDS] [SHAPE...]
"""
import ctypes
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TITULO = "Tolvena v1.2"
POLL = {"7", "271"}  # poll, ppoll on x86-64: the event loop waiting
FORMAS = ["tipos", "tipos300", "prefijos", "realista", "ordenado"]
# Where the list's headers lie in the main window (its size is fixed).
CABECERA_IP = (66, 90)
CABECERA_NOMBRE = (150, 90)
PUNTERO = [(150, 160), (250, 260)]


def ahora():
    return time.monotonic_ns() / 1e6  # ms


def memoria(pid):
    r = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for linea in f:
                if linea.startswith(("VmRSS:", "VmHWM:")):
                    r[linea.split(":")[0]] = int(linea.split()[1]) // 1024
    except OSError:
        pass
    return r.get("VmRSS", 0), r.get("VmHWM", 0)


def borrar_pico(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


def cpu_otros(pid):
    """CPU ticks of every thread but the main one."""
    total = 0
    for t in os.listdir(f"/proc/{pid}/task"):
        if t == str(pid):
            continue
        try:
            with open(f"/proc/{pid}/task/{t}/stat") as f:
                campos = f.read().rsplit(")", 1)[1].split()
            total += int(campos[11]) + int(campos[12])
        except (OSError, IndexError):
            pass
    return total


class Pantalla:
    """Xvfb of our own, pointer and clicks through XTest."""

    def __init__(self):
        self.nombre = f":{100 + int.from_bytes(os.urandom(2), 'little') % 800}"
        self.proceso = subprocess.Popen(["Xvfb", self.nombre, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                         "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["xdpyinfo", "-display", self.nombre], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(self.nombre.encode())
        self.cerrojo = threading.Lock()

    def mover(self, x, y):
        with self.cerrojo:
            self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
            self.x11.XFlush(self.dpy)

    def pulsar(self, x, y):
        with self.cerrojo:
            self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
            self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
            self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
            self.x11.XFlush(self.dpy)

    def cerrar(self):
        self.proceso.terminate()
        self.proceso.wait()


class Mapas:
    """Every MapNotify on the root window, with the time it came and the process's memory then."""

    def __init__(self, pantalla):
        self.proceso = subprocess.Popen(["stdbuf", "-oL", "xev", "-display", pantalla, "-root", "-event",
                                         "substructure"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.pid = None
        self.vistos = {}
        self.hay = threading.Condition()
        threading.Thread(target=self._leer, daemon=True).start()
        time.sleep(0.3)

    def _leer(self):
        esperando = False
        for linea in self.proceso.stdout:
            if linea.startswith("MapNotify"):
                cuando = ahora()
                mem = memoria(self.pid) if self.pid else (0, 0)
                esperando = True
            elif esperando:
                esperando = False
                m = re.search(r"window (0x[0-9a-f]+)", linea)
                if m:
                    with self.hay:
                        self.vistos.setdefault(int(m.group(1), 16), (cuando, mem))
                        self.hay.notify_all()

    def de(self, ventana, espera=5.0):
        fin = time.monotonic() + espera
        with self.hay:
            while ventana not in self.vistos and time.monotonic() < fin:
                self.hay.wait(0.05)
            return self.vistos.get(ventana)

    def cerrar(self):
        self.proceso.terminate()
        self.proceso.wait()


class Vigia:
    """The main thread looked at every millisecond, and the pointer moved every 10 ms."""

    def __init__(self, pid, pantalla, origen):
        self.pid = pid
        self.esperas = []  # times the main thread was found in poll
        self.fin = False
        self.pantalla = pantalla
        self.origen = origen
        self.hilos = [threading.Thread(target=self._mirar, daemon=True),
                      threading.Thread(target=self._mover, daemon=True)]
        for h in self.hilos:
            h.start()

    def _mirar(self):
        fd = os.open(f"/proc/{self.pid}/task/{self.pid}/syscall", os.O_RDONLY)
        try:
            while not self.fin:
                try:
                    s = os.pread(fd, 64, 0).split(b" ", 1)[0].decode()
                except OSError:
                    return
                if s in POLL:
                    self.esperas.append(ahora())
                time.sleep(0.001)
        finally:
            os.close(fd)

    def _mover(self):
        i = 0
        while not self.fin:
            x, y = PUNTERO[i % 2]
            self.pantalla.mover(self.origen[0] + x, self.origen[1] + y)
            i += 1
            time.sleep(0.01)

    def retencion(self, desde, hasta):
        """The longest gap between two looks that found the main thread in poll, in [desde, hasta]."""
        t = [x for x in self.esperas if desde <= x <= hasta]
        antes = [x for x in self.esperas if x < desde]
        if antes:
            t.insert(0, antes[-1])
        return max((b - a for a, b in zip(t, t[1:])), default=hasta - desde)

    def parar(self):
        self.fin = True
        for h in self.hilos:
            h.join()


def hasta_que_empiece(pid, antes, limite_s=2.0):
    """Until a thread but the main one uses CPU beyond `antes`, for at most `limite_s`."""
    fin = time.monotonic() + limite_s
    while time.monotonic() < fin and cpu_otros(pid) == antes:
        time.sleep(0.005)


def hasta_quieto(pid, quieto_ms=300, limite_s=60):
    """Until no thread but the main one has used CPU for `quieto_ms`; gives when one last did."""
    ultimo_cambio = ahora()
    antes = cpu_otros(pid)
    fin = time.monotonic() + limite_s
    while time.monotonic() < fin:
        time.sleep(0.005)
        c = cpu_otros(pid)
        if c != antes:
            antes = c
            ultimo_cambio = ahora()
        elif ahora() - ultimo_cambio >= quieto_ms:
            break
    return ultimo_cambio


def cronometrar(orden, **kw):
    """Wall ms and peak MB of a child. The peak is its own VmHWM, looked at every millisecond until
    it ends: the rusage of a child forked from this process counts this one's memory too."""
    t0 = ahora()
    p = subprocess.Popen(orden, stdout=subprocess.DEVNULL, **kw)
    pico = 0
    while True:
        hecho, estado = os.waitpid(p.pid, os.WNOHANG)
        if hecho:
            break
        pico = max(pico, memoria(p.pid)[1])
        time.sleep(0.001)
    fin = ahora()
    p.returncode = os.waitstatus_to_exitcode(estado)
    if p.returncode != 0:
        raise RuntimeError(f"{orden} failed: {p.returncode}")
    return fin - t0, pico


def ventana_de(pantalla, proceso, limite_s=60):
    fin = time.monotonic() + limite_s
    while time.monotonic() < fin:
        if proceso.poll() is not None:
            raise RuntimeError("the program ended before its window")
        r = subprocess.run(["xwininfo", "-display", pantalla, "-name", TITULO], capture_output=True, text=True)
        if r.returncode == 0:
            ident = int(re.search(r"Window id: (0x[0-9a-f]+)", r.stdout).group(1), 16)
            x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", r.stdout).group(1))
            y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", r.stdout).group(1))
            return ident, (x, y)
        time.sleep(0.005)
    raise RuntimeError("no window")


def cambiar_fuera(carpeta, r):
    datos = os.path.join(carpeta, "IP_Data.dat")
    nuevo = os.path.join(carpeta, "nuevo.dat")
    shutil.copyfile(datos, nuevo)
    with open(nuevo, "ab") as f:
        f.write(b"zz-recarga-%d.ejemplo.es\r\n10.0.0.%d\r\nWeb\r\n" % (r, r))
    os.rename(nuevo, datos)


def una_vuelta(exe, fichero, nombres, pin, pantalla, mapas, trabajo):
    """One run of every measure on one file; gives a dict of figures."""
    f = {}
    t0 = ahora()
    subprocess.run(pin + ["sort", "-o", "/dev/null", nombres], env=dict(os.environ, LC_ALL="C.UTF-8"), check=True)
    f["sort"] = ahora() - t0

    carpeta = tempfile.mkdtemp(dir=trabajo)
    shutil.copyfile(fichero, os.path.join(carpeta, "IP_Data.dat"))
    env = dict(os.environ, DISPLAY=pantalla.nombre, XDG_RUNTIME_DIR=carpeta)
    env.pop("QT_QPA_PLATFORM", None)
    with mapas.hay:
        mapas.vistos.clear()
    t0 = ahora()
    proceso = subprocess.Popen(pin + [exe], cwd=carpeta, env=env, stderr=subprocess.DEVNULL)
    mapas.pid = proceso.pid
    vigia = None
    try:
        ventana, origen = ventana_de(pantalla.nombre, proceso)
        visto = mapas.de(ventana)
        if visto is None:
            raise RuntimeError("no MapNotify for the main window")
        f["arranque"] = visto[0] - t0
        f["rss"], f["hwm"] = visto[1]
        pid = proceso.pid
        hasta_quieto(pid)
        vigia = Vigia(pid, pantalla, origen)
        time.sleep(0.3)
        f["reposo"] = vigia.retencion(ahora() - 250, ahora())

        borrar_pico(pid)
        rss0 = memoria(pid)[0]
        f["rss_cambios"] = []
        f["ret_cambios"] = []
        for r in (1, 2, 3):
            antes = cpu_otros(pid)
            tc = ahora()
            cambiar_fuera(carpeta, r)
            hasta_que_empiece(pid, antes)
            hasta_quieto(pid)
            time.sleep(0.1)
            f["ret_cambios"].append(vigia.retencion(tc, ahora()))
            f["rss_cambios"].append(memoria(pid)[0])
        f["rss_antes_cambios"] = rss0
        f["pico_cambios"] = memoria(pid)[1]

        for clave, (x, y) in (("ip", CABECERA_IP), ("nombre", CABECERA_NOMBRE)):
            borrar_pico(pid)
            base = memoria(pid)[0]
            antes = cpu_otros(pid)
            tk = ahora()
            pantalla.pulsar(origen[0] + x, origen[1] + y)
            hasta_que_empiece(pid, antes, 1.0)
            hecho = hasta_quieto(pid)
            time.sleep(0.1)
            f[f"orden_{clave}_ret"] = vigia.retencion(tk, ahora())
            f[f"orden_{clave}_hecho"] = max(hecho, tk) - tk
            f[f"orden_{clave}_pico"] = memoria(pid)[1]
            f[f"orden_{clave}_base"] = base
    finally:
        if vigia:
            vigia.parar()
        mapas.pid = None
        proceso.send_signal(signal.SIGTERM)
        try:
            proceso.wait(10)
        except subprocess.TimeoutExpired:
            proceso.kill()
            proceso.wait()

    f["exportar"], f["exportar_pico"] = cronometrar(pin + [exe, "--exportar", "csv", carpeta])
    f["iconv"], f["iconv_pico"] = cronometrar(pin + ["iconv", "-f", "cp1252", "-t", "utf-8", fichero])
    shutil.rmtree(carpeta)
    return f


def generar(bench, forma, n, trabajo):
    fichero = os.path.join(trabajo, f"{forma}.dat")
    if forma == "ordenado":
        subprocess.run([bench, "--generar-ordenado", str(n), fichero], check=True)
    else:
        subprocess.run([bench, "--generar-forma", forma, str(n), fichero, "ordenado"], check=True)
    nombres = os.path.join(trabajo, f"{forma}.nombres")
    # Line by line: this process stays small, as the peaks it reads of its children need.
    with open(fichero, "rb") as f, open(nombres, "wb") as g:
        for i, linea in enumerate(f):
            if i % 3 == 0:
                g.write(linea.rstrip(b"\r\n").decode("cp1252").encode() + b"\n")
    return fichero, nombres


def muchos_tipos(bench, pin):
    """Median ms of the two 100,000-entry loads, from the benchmark program."""
    r = subprocess.run(pin + [bench, "--benchmark_filter=BM_Cargar/100000/(1000|100000)/0/",
                              "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                              "--benchmark_format=json"], capture_output=True, text=True, check=True)
    medianas = {}
    for b in json.loads(r.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            tipos = b["run_name"].split("/")[2]
            medianas[tipos] = b["real_time"] / (1e6 if b["time_unit"] == "ns" else 1)
    return medianas["100000"], medianas["1000"]


def tramo(xs, fmt="{:.0f}"):
    xs = sorted(xs)
    return fmt.format(xs[0]) if len(xs) == 1 or fmt.format(xs[0]) == fmt.format(xs[-1]) else \
        fmt.format(xs[0]) + "–" + fmt.format(xs[-1])


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    # Python's threads take turns every 5 ms by default: too coarse for looks a millisecond apart.
    sys.setswitchinterval(0.0002)
    exe, bench = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    rondas = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    formas = sys.argv[5:] or FORMAS
    pines = [("all", []), ("2", ["taskset", "-c", "0,1"])]
    trabajo = tempfile.mkdtemp()
    pantalla = Pantalla()
    mapas = Mapas(pantalla.nombre)
    res = {}
    try:
        ficheros = {forma: generar(bench, forma, n, trabajo) for forma in formas}
        for ronda in range(rondas):
            for forma in formas:
                for cores, pin in pines:
                    f = una_vuelta(exe, *ficheros[forma], pin, pantalla, mapas, trabajo)
                    res.setdefault((forma, cores), []).append(f)
                    print(f"round {ronda + 1}, {forma}, {cores} cores: window {f['arranque']:.0f} ms "
                          f"(sort {f['sort']:.0f}), {f['rss']}/{f['hwm']} MB, changes "
                          f"{'/'.join(str(x) for x in f['rss_cambios'])} MB, export {f['exportar']:.0f} ms "
                          f"(iconv {f['iconv']:.0f})", file=sys.stderr, flush=True)
        tipos = {cores: [muchos_tipos(bench, pin) for _ in range(rondas)] for cores, pin in pines}
    finally:
        mapas.cerrar()
        pantalla.cerrar()
        shutil.rmtree(trabajo, ignore_errors=True)

    filas = []

    def fila(medida, forma, cores, figura, referencia, objetivo, cumple):
        filas.append((medida, forma, cores, figura, referencia, objetivo,
                      "" if cumple is None else "met" if cumple else "missed"))

    for (forma, cores), vs in res.items():
        ratios = [v["arranque"] / v["sort"] for v in vs]
        tope = 1.0 if cores == "all" else 1.5
        fila("start to window (exec to MapNotify)", forma, cores,
             f"{tramo([v['arranque'] for v in vs])} ms: {tramo(ratios, '{:.2f}')} ×",
             f"`sort` of the names {tramo([v['sort'] for v in vs])} ms", f"≤ {tope} × `sort`",
             statistics.median(ratios) <= tope)
        fila("resident / peak at window", forma, cores, f"{tramo([v['rss'] for v in vs])} / "
             f"{tramo([v['hwm'] for v in vs])} MB", "", "", None)
        cambios = [max(abs(x - v["rss_antes_cambios"]) for x in v["rss_cambios"]) * 100 / v["rss_antes_cambios"]
                   for v in vs]
        fila("after three outside changes: resident, largest change; peak", forma, cores,
             f"{' / '.join(tramo([v['rss_cambios'][i] for v in vs]) for i in range(3))} MB "
             f"(±{tramo(cambios)} %); peak {tramo([v['pico_cambios'] for v in vs])} MB",
             f"{tramo([v['rss_antes_cambios'] for v in vs])} MB before", "within 15 %; peak < 300 MB",
             max(cambios) <= 15 and max(v["pico_cambios"] for v in vs) < 300)
        ret = [max(v["ret_cambios"]) for v in vs]
        fila("window held by an outside change", forma, cores, f"{tramo(ret)} ms",
             f"idle {tramo([v['reposo'] for v in vs])} ms", "< 50 ms", statistics.median(ret) < 50)
        for clave, nombre in (("ip", "by address"), ("nombre", "back by name")):
            ret = [v[f"orden_{clave}_ret"] for v in vs]
            hecho = [v[f"orden_{clave}_hecho"] / v["sort"] for v in vs]
            pico = [(v[f"orden_{clave}_pico"] - v[f"orden_{clave}_base"]) * 100 / v[f"orden_{clave}_base"]
                    for v in vs]
            fila(f"header-click re-sort {nombre}: held; done; peak beyond resident", forma, cores,
                 f"{tramo(ret)} ms; {tramo([v[f'orden_{clave}_hecho'] for v in vs])} ms "
                 f"({tramo(hecho, '{:.2f}')} ×); +{tramo(pico)} %",
                 f"`sort` of the names {tramo([v['sort'] for v in vs])} ms",
                 "< 50 ms; < 1.0 × `sort`; within 10 %",
                 statistics.median(ret) < 50 and statistics.median(hecho) < 1.0 and statistics.median(pico) <= 10)
        ratios = [v["exportar"] / v["iconv"] for v in vs]
        fila("`tolvena --exportar csv`", forma, cores,
             f"{tramo([v['exportar'] for v in vs])} ms ({tramo(ratios, '{:.2f}')} ×), peak "
             f"{tramo([v['exportar_pico'] for v in vs])} MB",
             f"`iconv -f cp1252 -t utf-8` {tramo([v['iconv'] for v in vs])} ms, "
             f"{tramo([v['iconv_pico'] for v in vs])} MB", "≤ 2 × `iconv`; peak < 50 MB",
             statistics.median(ratios) <= 2 and max(v["exportar_pico"] for v in vs) < 50)
    for forma in formas:
        a = [v for v in res.get((forma, "all"), [])]
        if forma == "tipos" and "tipos300" in formas:
            b = res[("tipos300", "all")]
            r = [x["rss"] / y["rss"] for x, y in zip(a, b)]
            fila("resident at window, 100,000 types ÷ 300", "tipos", "all", f"{tramo(r, '{:.2f}')} ×",
                 f"{tramo([y['rss'] for y in b])} MB with 300 types", "≤ 1.25 ×", statistics.median(r) <= 1.25)
    for cores, vs in tipos.items():
        r = [a / b for a, b in vs]
        fila("load, 100,000 entries, 63,000 types ÷ 1,000 (`BM_Cargar/100000/(1000|100000)/0/`)", "", cores,
             f"{tramo(r, '{:.2f}')} × ({tramo([a for a, _ in vs], '{:.1f}')} ms)",
             f"1,000 types {tramo([b for _, b in vs], '{:.1f}')} ms", "≤ 1.3 ×", statistics.median(r) <= 1.3)

    # In the order of the targets, then shape by shape, all cores first.
    medidas = list(dict.fromkeys(fl[0] for fl in filas))
    filas.sort(key=lambda x: (medidas.index(x[0]), FORMAS.index(x[1]) if x[1] in FORMAS else 99, x[2] != "all"))
    print(f"| measure, {n:,} entries, file in list order | shape | cores | figure ({rondas} rounds) | "
          "reference, same runs | target | |")
    print("|---|---|---|---|---|---|---|")
    for fl in filas:
        print("| " + " | ".join(fl) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
