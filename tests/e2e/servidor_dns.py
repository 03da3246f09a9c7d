#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A name server for tests: answers UDP questions on ADDRESS port 53 from a zone file, one record a
line, "name type value" (type A or AAAA). The value "-" drops the questions for that name and type
unanswered, as some routers do with IPv6 questions; a name the file has without the type asked gets
an empty answer, any other name "no such name". Each question is logged as "name type". The loopback
interface is brought up first (a new network namespace starts with it down). Writes "listo" to
READY once it listens.

Usage: servidor_dns.py ADDRESS ZONE LOG READY
"""
import fcntl
import ipaddress
import socket
import struct
import sys

TIPOS = {"A": 1, "AAAA": 28}


def subir_lo():
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        peticion = struct.pack("16sH22x", b"lo", 0)
        banderas = struct.unpack("16sH22x", fcntl.ioctl(s, siocgifflags, peticion))[1]
        if not banderas & iff_up:
            fcntl.ioctl(s, siocsifflags, struct.pack("16sH22x", b"lo", banderas | iff_up))


def leer_zona(ruta):
    zona = {}
    with open(ruta) as f:
        for linea in f:
            if not linea.strip():
                continue
            nombre, tipo, valor = linea.split()
            zona.setdefault(nombre.lower().rstrip("."), {}).setdefault(TIPOS[tipo], []).append(valor)
    return zona


def leer_nombre(datos, pos):
    partes = []
    while datos[pos]:
        largo = datos[pos]
        partes.append(datos[pos + 1 : pos + 1 + largo].decode("ascii", "replace"))
        pos += 1 + largo
    return ".".join(partes).lower(), pos + 1


def respuesta(datos, zona, registro):
    (ident,) = struct.unpack("!H", datos[:2])
    nombre, fin = leer_nombre(datos, 12)
    tipo, _clase = struct.unpack("!HH", datos[fin : fin + 4])
    pregunta = datos[12 : fin + 4]
    nombre_tipo = next((t for t, n in TIPOS.items() if n == tipo), str(tipo))
    registro.write(f"{nombre} {nombre_tipo}\n")
    registro.flush()
    registros = zona.get(nombre)
    valores = registros.get(tipo, []) if registros else []
    if "-" in valores:
        return None
    codigo = 0 if registros is not None else 3  # NXDOMAIN
    cuerpo = b""
    for v in valores:
        rdata = ipaddress.ip_address(v).packed
        cuerpo += struct.pack("!HHHIH", 0xC00C, tipo, 1, 60, len(rdata)) + rdata
    cabecera = struct.pack("!HHHHHH", ident, 0x8180 | codigo, 1, len(valores), 0, 0)
    return cabecera + pregunta + cuerpo


def main():
    direccion, zona_ruta, registro_ruta, listo_ruta = sys.argv[1:5]
    subir_lo()
    zona = leer_zona(zona_ruta)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((direccion, 53))
    with open(listo_ruta, "w") as f:
        f.write("listo\n")
    with open(registro_ruta, "a") as registro:
        while True:
            datos, origen = s.recvfrom(4096)
            try:
                r = respuesta(datos, zona, registro)
            except (IndexError, struct.error, KeyError, ValueError):
                continue
            if r is not None:
                s.sendto(r, origen)


if __name__ == "__main__":
    main()
