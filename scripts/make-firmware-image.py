#!/usr/bin/env python3
"""Makes a firmware file (.marlo) for trying the firmware download against the
drive simulator.

The file has a header line naming the firmware and its checksum, then the
program as one line of hexadecimal text. The program begins with
"SWVER:<version>" and a NUL byte, the version the simulator reports after it
has loaded and started the image; the rest is filler.

  scripts/make-firmware-image.py --version "MARLO-S3 V2.00" --length 20000 fw.marlo
  scripts/make-firmware-image.py --blocks 2 fw-rs232.marlo     # 2 x 4120 characters

--length counts the characters of the image line without its line end;
--blocks makes it a whole number of the serial bootloader's 4120-character
blocks (RS232 sends whole blocks only).
"""
import argparse
import binascii
import sys

BLOCK = 4120


def image_line(length, version):
    program = bytearray(b"SWVER:" + version.encode("latin-1") + b"\0")
    i = 0
    while len(program) * 2 < length:
        program.append((i * 37 + 11) & 0xFF)
        i += 1
    return binascii.hexlify(bytes(program))[:length]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("output", help="file to write (.marlo)")
    p.add_argument("--name", default="MARLO", help="firmware name in the header (default MARLO)")
    p.add_argument("--version", default="MARLO-S3 V2.00", help="software version the image carries")
    size = p.add_mutually_exclusive_group()
    size.add_argument("--length", type=int, default=2 * BLOCK, help="characters of the image line")
    size.add_argument("--blocks", type=int, help="image of this many 4120-character blocks")
    p.add_argument("--remark", default="Test build", help="third part of the header")
    args = p.parse_args()
    length = args.blocks * BLOCK if args.blocks is not None else args.length
    if length <= 0:
        p.error("the image needs at least one character")
    line = image_line(length, args.version)
    crc = binascii.crc32(line) & 0xFFFFFFFF
    header = "This is %s firmware.%08x.%s" % (args.name, crc, args.remark)
    with open(args.output, "wb") as f:
        f.write(header.encode("latin-1") + b"\n" + line + b"\n")
    print("%s: firmware %s, version %s, image %d characters" % (args.output, args.name, args.version, len(line)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
