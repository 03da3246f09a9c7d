#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The include check against small trees: each case writes its files (a path, then what it includes)
# into a folder of its own, runs the check on it and compares its exit code and what it names.
set -euo pipefail
comprobar=$1
carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
fallos=0

# caso NAME EXIT-CODE EXPECTED-TEXT FILE[:INCLUDE,INCLUDE...]...
caso() {
    local nombre=$1 codigo=$2 esperado=$3 fichero
    shift 3
    local arbol="$carpeta/$nombre"
    mkdir -p "$arbol"
    for fichero in "$@"; do
        local ruta=${fichero%%:*} inclusiones=""
        [[ $fichero == *:* ]] && inclusiones=${fichero#*:}
        mkdir -p "$arbol/$(dirname "$ruta")"
        : >"$arbol/$ruta"
        local i
        for i in ${inclusiones//,/ }; do
            echo "#include \"$i\"" >>"$arbol/$ruta"
        done
    done
    local salida rc=0
    salida=$("$comprobar" "$arbol" 2>&1) || rc=$?
    if [ "$rc" != "$codigo" ] || ! grep -qF -- "$esperado" <<<"$salida"; then
        printf 'FAIL %s: exit %s, expected %s with "%s":\n%s\n' "$nombre" "$rc" "$codigo" "$esperado" "$salida"
        fallos=$((fallos + 1))
    fi
}

caso limpio 0 "no loop" \
    hostlist/A.h hostlist/A.cpp:hostlist/A.h platform/B.h:hostlist/A.h platform/B.cpp:platform/B.h,hostlist/A.h
caso "lo que genera moc" 0 "no loop" platform/B.h platform/B.cpp:platform/B.h,B.moc
caso "cabeceras en bucle" 1 "Files in a loop: hostlist/A.h -> hostlist/B.h -> hostlist/A.h" \
    hostlist/A.h:hostlist/B.h hostlist/B.h:hostlist/A.h
caso "una cabecera que se incluye" 1 "Files in a loop: hostlist/A.h -> hostlist/A.h" hostlist/A.h:hostlist/A.h
caso "clases en bucle" 1 "Classes in a loop: platform/A -> platform/B -> platform/A" \
    platform/A.h platform/A.cpp:platform/A.h,platform/B.h platform/B.h platform/B.cpp:platform/B.h,platform/A.h
caso "a través de otra" 1 "Classes in a loop: app/A -> app/B -> app/C -> app/A" \
    app/A.h app/A.cpp:app/A.h,app/B.h app/B.h:app/C.h app/C.h app/C.cpp:app/C.h,app/A.h
caso "fuente repartida" 1 "Classes in a loop: app/V -> app/W -> app/V" \
    app/V.h app/V.cpp:app/V.h app/VMas.cpp:app/V.h,app/W.h app/W.h app/W.cpp:app/W.h,app/V.h
caso "fuente con nombre parecido" 0 "no loop" \
    app/V.h app/main.cpp:app/V.h,app/W.h app/W.h app/W.cpp:app/W.h,app/V.h
caso "capa hacia arriba" 1 "hostlist/A.cpp includes platform/B.h: hostlist is below platform" \
    hostlist/A.h hostlist/A.cpp:hostlist/A.h,platform/B.h platform/B.h
caso "checkall no ve app" 1 "checkall is below app" checkall/M.cpp:app/T.h app/T.h
caso "sin su capa" 1 '#include "A.h" names no file of the tree by its layer' hostlist/A.h hostlist/A.cpp:A.h
caso "carpeta que no es capa" 1 "folder otra is not one of the layers" otra/X.h

[ "$fallos" -eq 0 ] || exit 1
echo "The include check: every case as expected."
