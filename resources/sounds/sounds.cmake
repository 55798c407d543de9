# The built-in alert sounds, synthesised at build time with sox: our own short
# tones under the resource names the sound catalogue knows. Positive sounds are
# rising chimes, negative sounds falling or pulsing tones. Every file is a 16-bit
# mono WAV at 44.1 kHz; the ".wav" extension is part of the file name that alerts
# store, so it must never change.

# Every sound is rebuilt when this table changes.
set(AMBREL_SOUNDS_FILE "${CMAKE_CURRENT_LIST_FILE}")

# ambrel_sound(<resource name> <sox effects>...)
# The effects follow "sox -n <file>"; the pieces are joined by spaces, and " : "
# starts the next tone of the same file.
set(AMBREL_SOUNDS "")
macro(ambrel_sound name)
    string(JOIN " " _ambrel_effects ${ARGN})
    list(APPEND AMBREL_SOUNDS "${name}")
    set("AMBREL_SOUND_EFFECTS_${name}" "${_ambrel_effects}")
endmacro()

# Positive: rising.
ambrel_sound(ambrel-charging
    "synth 0.10 pluck G4 fade q 0 0.10 0.06 : synth 0.10 pluck C5 fade q 0 0.10 0.06"
    ": synth 0.45 pluck E5 fade q 0 0.45 0.35")
ambrel_sound(ambrel-success
    "synth 0.09 sine C5 fade q 0.005 0.09 0.05 : synth 0.09 sine E5 fade q 0.005 0.09 0.05"
    ": synth 0.09 sine G5 fade q 0.005 0.09 0.05 : synth 0.40 sine C6 fade q 0.005 0.40 0.32")
ambrel_sound(access-is-allowed
    "synth 0.07 sine E6 fade q 0 0.07 0.05 : synth 0.07 sine G6 fade q 0 0.07 0.05"
    ": synth 0.30 sine B6 fade q 0 0.30 0.25")
ambrel_sound(connected-an-external-device
    "synth 0.25 triangle D3-A3 fade q 0.01 0.25 0.08 : synth 0.45 triangle D4 fade q 0 0.45 0.38")
ambrel_sound(downloaded-in-operating-system
    "synth 0.55 sine 400-1200 fade q 0.02 0.55 0.3 pad 0 0.3 reverb 40")
ambrel_sound(job-done
    "synth 0.10 triangle G4 fade q 0 0.10 0.04 : synth 0.10 triangle C5 fade q 0 0.10 0.04"
    ": synth 0.10 triangle E5 fade q 0 0.10 0.04 : synth 0.50 triangle G5 fade q 0 0.50 0.40")
ambrel_sound(option-3
    "synth 0.30 sine F5 fade q 0.05 0.30 0.2 : synth 0.50 sine A5 fade q 0.05 0.50 0.45")
ambrel_sound(sound-when-something-is-done-on-the-computer-informative
    "synth 0.15 pluck A5 : synth 0.15 pluck E6 pad 0 0.4 echo 0.8 0.7 120 0.4")
ambrel_sound(mixkit-positive-notification-951
    "synth 0.12 sine 1200-2000 fade q 0.01 0.12 0.05 : synth 0.06 sine 0"
    ": synth 0.18 sine 1400-2400 fade q 0.01 0.18 0.1")
ambrel_sound(new-notification-3-398649
    "synth 0.06 sine D6 fade q 0 0.06 0.04 : synth 0.06 sine F6 fade q 0 0.06 0.04"
    ": synth 0.25 sine A6 fade q 0 0.25 0.2")

# Negative: falling or pulsing.
ambrel_sound(ambrel-warning
    "synth 0.18 square A5 fade q 0.005 0.18 0.05 : synth 0.35 square E5 fade q 0.005 0.35 0.25")
ambrel_sound(ambrel-critical
    "synth 0.15 triangle C6 fade q 0 0.15 0.04 : synth 0.15 triangle G5 fade q 0 0.15 0.04"
    ": synth 0.40 triangle C5 fade q 0 0.40 0.3")
ambrel_sound(ambrel-alarm
    "synth 0.12 square 988 fade q 0 0.12 0.02 : synth 0.06 sine 0 : synth 0.12 square 932 fade q 0 0.12 0.02"
    ": synth 0.06 sine 0 : synth 0.20 square 880 fade q 0 0.20 0.08")
ambrel_sound(facility-siren-loopable
    "synth 0.40 sine 1100-600 : synth 0.40 sine 600-1100 : synth 0.40 sine 1100-600 : synth 0.40 sine 600-1100")
ambrel_sound(0-charge
    "synth 0.90 sine 400-150 fade q 0.02 0.90 0.5")
ambrel_sound(quotnetwork-down-check-cablequot
    "synth 0.12 pluck E5 : synth 0.12 pluck C5 : synth 0.40 pluck A4 fade q 0 0.40 0.3")
ambrel_sound(sound-battery-shutting-down
    "synth 0.80 square 800-200 fade q 0.01 0.80 0.4")
ambrel_sound(warning2
    "synth 0.14 sawtooth 660 fade q 0.005 0.14 0.04 : synth 0.30 sawtooth 440 fade q 0.005 0.30 0.2")

# The system's named sounds and its beep, as our own tones (platform/SystemSounds.h): a high tick, a bright bell, a
# low thud and a short two-tone beep. Kept apart from the alert sounds, so the sound catalogue never lists them.
set(AMBREL_SYSTEM_SOUNDS "")
macro(ambrel_system_sound name)
    string(JOIN " " _ambrel_effects ${ARGN})
    list(APPEND AMBREL_SYSTEM_SOUNDS "${name}")
    set("AMBREL_SOUND_EFFECTS_${name}" "${_ambrel_effects}")
endmacro()

ambrel_system_sound(Tink "synth 0.12 sine 2400 fade q 0 0.12 0.11")
ambrel_system_sound(Glass
    "synth 0.60 sine E6 fade q 0.002 0.60 0.55 : synth 0.40 sine B6 fade q 0 0.40 0.38")
ambrel_system_sound(Basso "synth 0.35 triangle 110-80 fade q 0.005 0.35 0.25")
ambrel_system_sound(beep
    "synth 0.08 square 880 fade q 0.002 0.08 0.03 : synth 0.10 square 660 fade q 0.002 0.10 0.05")

# ambrel_add_sounds(TARGET <name> OUTPUT_DIR <dir> [SOUNDS <list variable>])
# Adds a target that writes every sound of the list (the alert sounds above unless given) into OUTPUT_DIR.
function(ambrel_add_sounds)
    cmake_parse_arguments(ARG "" "TARGET;OUTPUT_DIR;SOUNDS" "" ${ARGN})
    if(NOT ARG_SOUNDS)
        set(ARG_SOUNDS AMBREL_SOUNDS)
    endif()
    find_program(AMBREL_SOX_PROGRAM sox)
    if(NOT AMBREL_SOX_PROGRAM)
        message(WARNING "sox not found: the built-in alert sounds are not generated (scripts/setup installs it)")
        add_custom_target(${ARG_TARGET})
        return()
    endif()

    set(outputs "")
    foreach(name IN LISTS ${ARG_SOUNDS})
        # Normalised to -3 dBFS so that every sound plays at the same loudness.
        separate_arguments(effect_args UNIX_COMMAND "${AMBREL_SOUND_EFFECTS_${name}} gain -n -3")
        set(output "${ARG_OUTPUT_DIR}/${name}.wav")
        add_custom_command(
            OUTPUT "${output}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${ARG_OUTPUT_DIR}"
            COMMAND "${AMBREL_SOX_PROGRAM}" -V1 -R -n -r 44100 -c 1 -b 16 "${output}" ${effect_args}
            DEPENDS "${AMBREL_SOUNDS_FILE}"
            COMMENT "Synthesising sound ${name}.wav"
            VERBATIM)
        list(APPEND outputs "${output}")
    endforeach()
    add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
endfunction()
