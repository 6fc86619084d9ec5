"""What the DOSBox suites and the DOS benchmark share: the configuration file they start
DOSBox with, and the batch file whose IF ERRORLEVEL lines record each run's exit status."""
import os

LEVELS = "LEVELS.TXT"


def write_config(path, drive, machine, autoexec, cpu, captures=None, sdl_extra=""):
    """A DOSBox configuration: no sound, no aspect correction or scaler (screenshots at the
    mode's own size), `drive` mounted as C:, the `autoexec` lines run there, then exit.
    `cpu` holds the [cpu] section's lines."""
    sdl = "fullscreen=false\noutput=surface\n" + (sdl_extra + "\n" if sdl_extra else "")
    capture_line = f"captures={captures}\n" if captures else ""
    with open(path, "w") as f:
        f.write(f"""[sdl]
{sdl}[dosbox]
machine={machine}
memsize=16
{capture_line}[render]
frameskip=0
aspect=false
scaler=none
[cpu]
{cpu}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{drive}"
c:
{autoexec}
exit
""")
    return path


def errorlevel_lines(number, tag=""):
    """Batch lines that append "NUMBER TAGs" to LEVELS.TXT, s being the exit status 0, 1 or
    2 of the command before them (IF ERRORLEVEL n holds for n and above)."""
    return [f"IF ERRORLEVEL 1 ECHO {number} {tag}1 >> {LEVELS}",
            f"IF ERRORLEVEL 2 ECHO {number} {tag}2 >> {LEVELS}",
            f"IF NOT ERRORLEVEL 1 ECHO {number} {tag}0 >> {LEVELS}"]


def write_batch(drive, name, lines):
    """The batch file, with DOS line breaks; the statuses of an earlier batch are removed."""
    with open(os.path.join(drive, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    levels = os.path.join(drive, LEVELS)
    if os.path.exists(levels):
        os.remove(levels)
