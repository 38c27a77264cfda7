#!/usr/bin/env bash
# Checks the layering of the source tree and prints every fault as "file:line: why":
#  - an #include "folder/..." that points up a layer or across to a folder that is not
#    below (tests are held to their folder's rule: a folder's tests link that folder and
#    what lies below it);
#  - an operating-system header or call outside the foundation and the stand-in libraries,
#    so that media, model and the windows reach the OS only through the foundation (tests,
#    benchmarks and fuzz targets make their own fixtures and are exempt from this rule).
# Usage: check-layers.sh [TREE]   (default: the tree this script lives in). Exit 1 on faults.
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$tree"

# What each folder may include besides itself. The layers run
# foundation <- media <- model <- shell <- ui <- app; the libraries stand beside them:
# devprobe (below the foundation, which reads drives through it), atomline, cartela,
# wirelane (nothing or the foundation), freshet (+ wirelane), vignetto and plugins (+ media).
# The model reaches cartela, freshet and wirelane through their interfaces and factories.
# atomline is loaded by name and devprobe is the foundation's: neither is included above.
allowed='
foundation: devprobe
devprobe:
atomline: foundation
cartela: foundation
wirelane: foundation
freshet: foundation wirelane
media: foundation
plugins: foundation media
vignetto: foundation media
resources: foundation
model: foundation media cartela freshet wirelane
shell: foundation media model cartela freshet wirelane
ui: foundation media model cartela freshet wirelane shell
app: foundation media model cartela freshet wirelane shell ui
bench: foundation devprobe atomline cartela wirelane freshet media plugins vignetto model shell ui app
fuzz: foundation devprobe atomline cartela wirelane freshet media plugins vignetto model shell ui app
'

# Folders that may call the operating system themselves.
os_folders='foundation wirelane devprobe plugins'

# The few exceptions elsewhere, one a line: a file (or a folder ending in /), a pattern
# the fault text must match, and why. Keep this list short.
exceptions='
devprobe/tests/               foundation/                  the tests build sysfs trees with the foundation fake volumes and call devprobe through the foundation loader, as the program does
atomline/BmffContext.cpp      .                            the MP4 parser is loaded by name and links nothing of ours, so it reads the file it parses itself
atomline/Exports.cpp          .                            (the same) it opens the file a caller names
vignetto/ThumbnailPipe.cpp    .                            the child end of the pipes to the program: reads and writes on the descriptors it was started with
vignetto/VignettoProgram.cpp  fcntl|dup2|unistd|resource|priority  the child moves its reply channel off stdout (so stray decoder output cannot corrupt a reply) and lowers its priority
resources/MachineHiveWriter.cpp  .                         a build-time tool that writes the machine hive, not part of the program
app/CApplicationHelp.cpp      open[(]                      "open" there is the help opener, a function object, not the system call
'

find . \( -name .git -o -path './build*' \) -prune -o -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) -printf '%P\0' |
  LC_ALL=C sort -z |
  { xargs -0 -r awk -v allowed="$allowed" -v os_folders="$os_folders" -v exceptions="$exceptions" '
    BEGIN {
        n = split(allowed, lines, "\n")
        for (i = 1; i <= n; i++) {
            if (lines[i] !~ /:/) continue
            folder = lines[i]; sub(/:.*/, "", folder)
            known[folder] = 1
            rest = lines[i]; sub(/^[^:]*:/, "", rest)
            m = split(rest, below, " ")
            for (j = 1; j <= m; j++) may[folder, below[j]] = 1
        }
        n = split(os_folders, words, " ")
        for (i = 1; i <= n; i++) os_folder[words[i]] = 1
        exception_count = 0
        n = split(exceptions, lines, "\n")
        for (i = 1; i <= n; i++) {
            if (split(lines[i], words, " ") < 3) continue
            exception_count++
            exception_path[exception_count] = words[1]
            exception_what[exception_count] = words[2]
        }
        os_header = "^#[ \t]*include[ \t]*<(sys/[^>]+|unistd\\.h|fcntl\\.h|dlfcn\\.h|dirent\\.h|pwd\\.h|grp\\.h|poll\\.h|spawn\\.h|termios\\.h|netdb\\.h|netinet/[^>]+|arpa/[^>]+|linux/[^>]+|filesystem)>"
        os_call = "(^|[^A-Za-z0-9_.>:~])(::)?(stat|lstat|fstat|close|read|write|fcntl|dup2|poll|setpriority|statvfs|fstatvfs|open|openat|creat|fsync|fdatasync|realpath|rmdir|unlink|unlinkat|rename|renameat|renameat2|mkdir|opendir|readdir|localtime_r|gmtime_r|dlopen|dlsym|socket|connect|fork|vfork|execv|execvp|execve|pipe|pipe2|waitpid|mmap|flock|ioctl|chmod|ftruncate|readlink|getpwuid)[ \t]*\\("
        faults = 0
    }
    FNR == 1 {
        folder = FILENAME; sub(/\/.*/, "", folder)
        in_comment = 0
        check_os = (folder in known) && !(folder in os_folder) &&
                   FILENAME !~ /(^|\/)(tests|fuzz)\// && folder != "bench"
    }
    function excepted(why,    i, path) {
        for (i = 1; i <= exception_count; i++) {
            path = exception_path[i]
            if ((FILENAME == path || (path ~ /\/$/ && index(FILENAME, path) == 1)) && why ~ exception_what[i])
                return 1
        }
        return 0
    }
    function fault(why) {
        if (excepted(why)) return
        printf "%s:%d: %s\n", FILENAME, FNR, why
        faults++
    }
    {
        if (!(folder in known)) next
        line = $0
        # Drop comments and string literals, so that prose and texts do not count.
        if (in_comment) {
            if (index(line, "*/") == 0) next
            sub(/^.*\*\//, "", line); in_comment = 0
        }
        gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
        if (match(line, /\/\*/)) { line = substr(line, 1, RSTART - 1); in_comment = 1 }
        include = ""
        if (match(line, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/)) {
            include = substr(line, RSTART, RLENGTH); sub(/^[^"]*"/, "", include); sub(/"$/, "", include)
        }
        gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
        sub(/\/\/.*/, "", line)
        sub(/^[ \t]+/, "", line)

        if (include != "") {
            target = include
            while (sub(/^\.\.\//, "", target)) {}
            if (target ~ /\//) {
                sub(/\/.*/, "", target)
                if ((target in known) && target != folder && !((folder, target) in may))
                    fault(folder "/ may not include " include " (" target "/ is not below " folder "/)")
            }
        }
        if (!check_os) next
        if (match(line, os_header))
            fault("operating-system header outside the foundation: " substr(line, RSTART, RLENGTH))
        else if (match(line, /std::filesystem/))
            fault("std::filesystem outside the foundation (use foundation/XpFileSys.h)")
        else if (match(line, os_call)) {
            call = substr(line, RSTART, RLENGTH); sub(/^[^A-Za-z:]*/, "", call)
            fault("operating-system call outside the foundation: " call)
        }
    }
    END { exit faults > 0 ? 1 : 0 }
    '; } || { echo "check-layers: layering faults above (see scripts/check-layers.sh)" >&2; exit 1; }
