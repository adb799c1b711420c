# shellcheck shell=bash
# Sourced by test.sh, run.sh and the bench scripts: a private Wine session
# (own prefix, own Xvfb display, own HOME) and its complete teardown.
#
# Everything is found again by process id or by prefix, never by name, so
# that other Wine users on the machine are left alone. Wine's output always
# goes to files: its background processes inherit the standard streams, and
# a reader of a pipe would wait for them until the wineserver ends.
#
# State (plain shell variables of the sourcing script):
#   LW_DISPLAY, LW_XVFB_PID    the Xvfb started by lw_xvfb_start
#   LW_HOME                    HOME for every Wine process (see lw_init)
#   LW_KEEPER_PID              the keeper started by lw_warm_up
#   LW_LOG_DIR                 where Wine's output goes

LW_DLL_OVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"
LW_SCREEN=${LW_SCREEN:-1280x1024x24}
LW_XVFB_PID=
LW_DISPLAY=
LW_KEEPER_PID=

# lw_init WORKDIR: scratch HOME and log folder under WORKDIR. Documents and
# Desktop of a prefix point into HOME, so HOME must never be the user's own.
lw_init() {
    LW_HOME=$1/home
    LW_LOG_DIR=${LW_LOG_DIR:-$1/logs}
    mkdir -p "$LW_HOME" "$LW_LOG_DIR"
}

# lw_wine PREFIX COMMAND...: runs a command in the Wine environment of PREFIX.
# The caller redirects its streams (to files or /dev/null, never a pipe).
lw_wine() {
    local prefix=$1
    shift
    env WINEPREFIX="$prefix" HOME="$LW_HOME" WINEDEBUG=-all WINEDLLOVERRIDES="$LW_DLL_OVERRIDES" \
        WINEARCH=win64 DISPLAY="$LW_DISPLAY" "$@"
}

# lw_wine_bg PREFIX COMMAND...: like lw_wine, in the background; LW_BG_PID is
# then the process id of the Windows program itself (env and the wine
# launcher exec into it), so that it can be stopped and measured by that id.
lw_wine_bg() {
    local prefix=$1
    shift
    env WINEPREFIX="$prefix" HOME="$LW_HOME" WINEDEBUG=-all WINEDLLOVERRIDES="$LW_DLL_OVERRIDES" \
        WINEARCH=win64 DISPLAY="$LW_DISPLAY" "$@" &
    LW_BG_PID=$!
}

# lw_xvfb_start [FIRST]: starts Xvfb on the first free display number from
# FIRST (default 77) and waits until it accepts connections.
lw_xvfb_start() {
    local n=${1:-77} last log
    last=$((n + 200))
    while [ "$n" -le "$last" ]; do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            n=$((n + 1))
            continue
        fi
        log=${LW_LOG_DIR:-/tmp}/xvfb-$n.log
        Xvfb ":$n" -nolisten tcp -screen 0 "$LW_SCREEN" >"$log" 2>&1 </dev/null &
        LW_XVFB_PID=$!
        for _ in $(seq 1 100); do
            if ! kill -0 "$LW_XVFB_PID" 2>/dev/null; then
                break
            fi
            if [ -S "/tmp/.X11-unix/X$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1; then
                LW_DISPLAY=:$n
                return 0
            fi
            sleep 0.1
        done
        # Lost a race for this number, or it never came up.
        kill "$LW_XVFB_PID" 2>/dev/null
        wait "$LW_XVFB_PID" 2>/dev/null
        LW_XVFB_PID=
        n=$((n + 1))
    done
    echo "error: could not start Xvfb" >&2
    return 1
}

lw_xvfb_stop() {
    if [ -n "$LW_XVFB_PID" ]; then
        kill "$LW_XVFB_PID" 2>/dev/null
        wait "$LW_XVFB_PID" 2>/dev/null
        LW_XVFB_PID=
    fi
}

# lw_make_template PREFIX [win10]: a booted prefix with Wine's fonts, no
# window-manager stalls (Managed=N), Documents and Desktop as real folders
# inside the prefix, and optionally reporting Windows 10.
lw_make_template() {
    local prefix=$1 version=${2:-} log=$LW_LOG_DIR/template.log
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    if ! lw_wine "$prefix" wineboot -i >"$log" 2>&1 </dev/null; then
        echo "error: wineboot failed, see $log" >&2
        return 1
    fi
    lw_wine "$prefix" timeout 60 wineserver -w >>"$log" 2>&1 </dev/null
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null ||
        echo "warning: no fonts in /usr/share/wine/fonts (package fonts-wine)" >&2
    local user link
    for user in "$prefix"/drive_c/users/*/; do
        for link in "$user"*; do
            if [ -L "$link" ]; then
                rm -f "$link"
                mkdir -p "$link"
            fi
        done
    done
    lw_reg_import "$prefix" <<'EOF' || return 1
[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
EOF
    if [ "$version" = win10 ]; then
        lw_wine "$prefix" wine winecfg -v win10 >>"$log" 2>&1 </dev/null
    fi
    lw_wine "$prefix" timeout 60 wineserver -w >>"$log" 2>&1 </dev/null
}

# lw_reg_import PREFIX < body: imports registry keys given in .reg syntax
# (without the REGEDIT4 header) on standard input.
lw_reg_import() {
    local prefix=$1 file
    file=$(mktemp "$LW_LOG_DIR/import.XXXXXX.reg")
    { printf 'REGEDIT4\r\n\r\n'; sed 's/$/\r/'; } >"$file"
    lw_wine "$prefix" wine reg import "$(lw_winpath "$file")" >>"$LW_LOG_DIR/reg.log" 2>&1 </dev/null
    local rc=$?
    rm -f "$file"
    [ $rc -eq 0 ] || echo "error: registry import failed in $prefix" >&2
    return $rc
}

# lw_winpath UNIXPATH: the path on Wine's drive Z:.
lw_winpath() {
    local p
    p=$(realpath -m "$1")
    printf 'Z:%s' "${p//\//\\}"
}

# lw_reg_escape TEXT: TEXT as a quoted .reg string body (backslashes doubled).
lw_reg_escape() {
    local s=${1//\\/\\\\}
    printf '%s' "${s//\"/\\\"}"
}

# lw_user_folder PREFIX NAME: drive_c/users/<user>/NAME of the prefix.
lw_user_folder() {
    local user
    for user in "$1"/drive_c/users/*/; do
        case $user in */Public/) continue ;; esac
        printf '%s%s' "$user" "$2"
        return 0
    done
    return 1
}

# lw_setup_lumidor PREFIX PROGRAM_FOLDER_WINPATH [LANGUAGE]: what the
# installer leaves behind: the machine key with the program folder (with a
# trailing backslash) and the language, the user key, and the user files
# folder in Documents.
lw_setup_lumidor() {
    local prefix=$1 folder=$2 language=${3:-deutsch} documents
    case $folder in *\\) ;; *) folder="$folder\\" ;; esac
    lw_reg_import "$prefix" <<EOF || return 1
[HKEY_LOCAL_MACHINE\\Software\\ZEMTA\\ZEMTA Lumidor]
"Directory"="$(lw_reg_escape "$folder")"
"Language"="$(lw_reg_escape "$language")"

[HKEY_CURRENT_USER\\Software\\ZEMTA\\Lumidor]
"UpdateCode"="0"
EOF
    documents=$(lw_user_folder "$prefix" Documents) || return 1
    mkdir -p "$documents/Lumidor User Files"
    # The wineserver writes the registry to disk only when it ends; a copy
    # of the prefix taken before that would miss the keys.
    lw_wine "$prefix" timeout 60 wineserver -w >>"$LW_LOG_DIR/reg.log" 2>&1 </dev/null
}

# lw_prefix_copy TEMPLATE PREFIX
lw_prefix_copy() {
    rm -rf "$2"
    cp -a "$1" "$2"
}

# lw_warm_up PREFIX KEEPER_EXE: a persistent wineserver, one throw-away Wine
# process that starts Wine's services with all streams on /dev/null, then
# the keeper (also on /dev/null), waited for by its ready file.
lw_warm_up() {
    local prefix=$1 keeper=$2 ready
    lw_wine "$prefix" wineserver -p >/dev/null 2>&1 </dev/null
    lw_wine "$prefix" wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
    ready=$prefix/drive_c/keeper-ready
    rm -f "$ready"
    lw_wine_bg "$prefix" wine "$keeper" 'C:\keeper-ready' >/dev/null 2>&1 </dev/null
    LW_KEEPER_PID=$LW_BG_PID
    for _ in $(seq 1 300); do
        [ -e "$ready" ] && return 0
        kill -0 "$LW_KEEPER_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "error: the keeper did not come up in $prefix" >&2
    return 1
}

# lw_prefix_pids PREFIX: processes whose environment names this prefix,
# except this shell.
lw_prefix_pids() {
    local prefix=$1 dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$$" ] && continue
        [ "$pid" = "$BASHPID" ] && continue
        grep -qzxF "WINEPREFIX=$prefix" "$dir/environ" 2>/dev/null && printf '%s\n' "$pid"
    done
}

# lw_teardown PREFIX [keep]: ends the keeper, the wineserver of the prefix
# and every process started with the prefix in its environment (Wine's
# services, dbus-launch and dbus-daemon), removes the server folder in /tmp
# and, unless "keep" is given, the prefix itself.
lw_teardown() {
    local prefix=$1 keep=${2:-} serverdir="" dev ino pids
    [ -n "$prefix" ] || return 0
    if [ -n "$LW_KEEPER_PID" ]; then
        kill "$LW_KEEPER_PID" 2>/dev/null
        wait "$LW_KEEPER_PID" 2>/dev/null
        LW_KEEPER_PID=
    fi
    if [ -d "$prefix" ]; then
        read -r dev ino < <(stat -c '%d %i' "$prefix")
        serverdir=$(printf 'server-%x-%x' "$dev" "$ino")
        lw_wine "$prefix" wineserver -k >/dev/null 2>&1 </dev/null
        lw_wine "$prefix" timeout 20 wineserver -w >/dev/null 2>&1 </dev/null
    fi
    pids=$(lw_prefix_pids "$prefix")
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill $pids 2>/dev/null
        sleep 0.5
        pids=$(lw_prefix_pids "$prefix")
        # shellcheck disable=SC2086
        [ -n "$pids" ] && kill -9 $pids 2>/dev/null
    fi
    if [ -n "$serverdir" ]; then
        local d
        for d in /tmp/wine-*/"$serverdir" /tmp/.wine-"$(id -u)"/"$serverdir"; do
            [ -d "$d" ] || continue
            rm -rf "$d"
            rmdir "$(dirname "$d")" 2>/dev/null
        done
    fi
    if [ "$keep" != keep ]; then
        rm -rf "$prefix"
    fi
}
