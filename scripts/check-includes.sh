#!/usr/bin/env bash
# Fails, naming file and line, on every #include that points up or sideways in the layer order
#   engine/  <-  core/  <-  weapon/ characters/ vehicles/ effects/  <-  frontend/ services/  <-  app/
# A folder includes its own headers and those of the layers below it, never of a folder beside
# it. Under engine/, only engine/backends/<lib>/ includes engine/backends/<lib>/, and a backend
# does not include another one. The engine outside its backends and the game folders include no
# SDL, OpenGL, Bullet or SQLite header: that is what the backends are for. tests/, bench/ and
# fuzz/ may include anything; nothing else includes them.
set -euo pipefail
# The allowed folders below are glob patterns, matched with [[ ]] only, never against the disk.
set -f

cd "$(dirname "${BASH_SOURCE[0]}")/.."

PROJECT_FOLDERS=" engine core weapon characters vehicles effects frontend services app tests bench fuzz "
GAME_PARTS="weapon characters vehicles effects"
FRONT_ENDS="frontend services"
LIBRARY_HEADER='^(SDL[0-9]*(/|_|\.h$)|GL/|GLES[0-9]*/|EGL/|epoxy/|glad/|bt[A-Za-z0-9_]*\.h$|Bullet[A-Za-z0-9_]*/|bullet/|LinearMath/|sqlite3(ext)?\.h$)'

# The folder a file belongs to: engine/backends/<lib>, another top folder, or nothing.
folder_of() {
    local path="$1" top="${1%%/*}"
    if [[ "$path" == engine/backends/*/* ]]; then
        local rest="${path#engine/backends/}"
        echo "engine/backends/${rest%%/*}"
    elif [[ "$path" == */* && "$PROJECT_FOLDERS" == *" $top "* ]]; then
        echo "$top"
    fi
}

# The folders a folder may include from, its own first.
allowed_for() {
    case "$1" in
    engine) echo "engine" ;;
    engine/backends/*) echo "$1 engine" ;;
    core) echo "core engine" ;;
    weapon | characters | vehicles | effects) echo "$1 core engine" ;;
    frontend | services) echo "$1 $GAME_PARTS core engine" ;;
    app) echo "app $FRONT_ENDS $GAME_PARTS core engine engine/backends/*" ;;
    esac
}

# Whether a folder must stay clear of the libraries behind the backends.
keeps_off_libraries() {
    case "$1" in
    engine | core | weapon | characters | vehicles | effects | frontend | services) return 0 ;;
    *) return 1 ;;
    esac
}

# A quoted include that names a file beside the includer means that file.
resolve() {
    local file="$1" target="$2" quote="$3"
    local here="${file%/*}"
    if [[ "$quote" == '"' && "$here" != "$file" && -f "$here/$target" ]]; then
        realpath -m --relative-to=. "$here/$target"
    else
        echo "$target"
    fi
}

list_folders() {
    local folder listed=""
    for folder in $1; do
        listed+="${listed:+, }$folder/"
    done
    echo "$listed"
}

faults=0
report() {
    echo "$1:$2: $3" >&2
    faults=$((faults + 1))
}

check_line() {
    local file="$1" line="$2" text="$3" from="$4"
    local quote target
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || return 0
    quote="${BASH_REMATCH[1]}"
    target="$(resolve "$file" "${BASH_REMATCH[2]}" "$quote")"
    if [[ "$target" == ../* || "$target" == */../* ]]; then
        report "$file" "$line" "includes $target by a relative path out of its folder; name it from the top of the tree"
        return 0
    fi
    local to
    to="$(folder_of "$target")"
    if [[ -z "$to" ]]; then
        if keeps_off_libraries "$from" && [[ "$target" =~ $LIBRARY_HEADER ]]; then
            report "$file" "$line" "$from/ includes the library header $target; only engine/backends/ may"
        fi
        return 0
    fi
    local allowed pattern
    allowed="$(allowed_for "$from")"
    for pattern in $allowed; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ "$to" == $pattern ]] && return 0
    done
    report "$file" "$line" "$from/ includes $target from $to/; $from/ may include only from $(list_folders "$allowed")"
}

while IFS= read -r file; do
    [[ -f "$file" ]] || continue
    from="$(folder_of "$file")"
    [[ -n "$from" && "$from" != tests && "$from" != bench && "$from" != fuzz ]] || continue
    while IFS=: read -r line text; do
        check_line "$file" "$line" "$text" "$from"
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(bash scripts/cpp-files.sh)

if [[ $faults -ne 0 ]]; then
    echo "check-includes: $faults include(s) against the layer order (see the top of $0)" >&2
    exit 1
fi
echo "check-includes: every include follows the layer order"
