#!/usr/bin/python3
"""Reads a Windows program's resources as Windows reads them, before a line of the program runs.

    check_resources.py [--foreign-identity] [--icon ICO] EXE

- The embedded manifest (RT_MANIFEST 1) must be what the side-by-side loader accepts: well-formed
  XML; the root an `assembly` of urn:schemas-microsoft-com:asm.v1 with manifestVersion="1.0";
  the program's own assemblyIdentity of type win32 with a name, a known processorArchitecture and
  a four-part version (each part 0 to 65535), equal to the version resource's FILEVERSION
  (unless --foreign-identity: a setup program whose manifest its maker writes); and each
  dependency's identity complete (name, four-part version, publicKeyToken). Wine checks none of
  this; Windows refuses to start a program that breaks it.
- The header's DllCharacteristics must mark the program as Windows' own programs are marked: no
  execution of data (NX), a movable image (ASLR, with 64-bit addresses) and Terminal Server
  aware (else a Remote Desktop server runs it with the shims it keeps for old programs). Not
  for a setup program (--foreign-identity): its maker writes its header too.
- With --icon: the first icon group in the order of the resource directory, the one Explorer,
  the Start menu and Settings > Apps show, must hold exactly the images of ICO.

Says what each check found; exits 1 when any failed.
"""
import argparse
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ARCHITECTURES = {"x86", "amd64", "arm", "arm64", "ia64", "msil", "*"}
RT_ICON = 3
RT_GROUP_ICON = 14
RT_MANIFEST = 24


class Fault(Exception):
    pass


def entries_of(pe, kind):
    """The entries of one resource type, in the order the resource directory holds them."""
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return []
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == kind:
            return entry.directory.entries
    return []


def data_of(pe, entry):
    """The bytes of a named or numbered resource entry (its first language)."""
    language = entry.directory.entries[0]
    return pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)


def label(entry):
    return str(entry.name) if entry.name is not None else "#%d" % entry.id


def four_part(version, what):
    if version is None or not re.fullmatch(r"\d{1,5}(\.\d{1,5}){3}", version) or any(
            int(part) > 65535 for part in version.split(".")):
        raise Fault('%s has version="%s"; Windows wants four numbers n.n.n.n, each 0 to 65535'
                    % (what, version if version is not None else "(none)"))
    return tuple(int(part) for part in version.split("."))


def file_version(pe):
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        raise Fault("no version resource")
    info = pe.VS_FIXEDFILEINFO[0]
    return (info.FileVersionMS >> 16, info.FileVersionMS & 0xFFFF,
            info.FileVersionLS >> 16, info.FileVersionLS & 0xFFFF)


def check_manifest(pe, foreign_identity):
    manifests = [entry for entry in entries_of(pe, RT_MANIFEST) if entry.id == 1]
    if not manifests:
        raise Fault("no manifest (RT_MANIFEST 1)")
    text = data_of(pe, manifests[0])
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        raise Fault("the manifest is not well-formed XML: %s" % error)
    if root.tag != ASM_V1 + "assembly":
        raise Fault("the manifest's root is %s, not assembly in urn:schemas-microsoft-com:asm.v1"
                    % root.tag)
    if root.get("manifestVersion") != "1.0":
        raise Fault('the manifest has manifestVersion="%s", not "1.0"' % root.get("manifestVersion"))

    identities = root.findall(ASM_V1 + "assemblyIdentity")
    if len(identities) != 1:
        raise Fault("the manifest has %d identities of its own, not one" % len(identities))
    own = identities[0]
    if own.get("type") != "win32":
        raise Fault('the program\'s assemblyIdentity has type="%s", not "win32"' % own.get("type"))
    if not own.get("name"):
        raise Fault("the program's assemblyIdentity has no name")
    if own.get("processorArchitecture") not in ARCHITECTURES:
        raise Fault('the program\'s assemblyIdentity has processorArchitecture="%s"'
                    % own.get("processorArchitecture"))
    version = four_part(own.get("version"), "the program's assemblyIdentity")
    if not foreign_identity and version != file_version(pe):
        raise Fault("the manifest says version %s, the version resource's FILEVERSION is %s"
                    % (own.get("version"), ".".join(map(str, file_version(pe)))))

    for dependency in root.iter(ASM_V1 + "dependentAssembly"):
        identity = dependency.find(ASM_V1 + "assemblyIdentity")
        if identity is None or not identity.get("name"):
            raise Fault("a dependency has no assemblyIdentity with a name")
        what = "the dependency %s" % identity.get("name")
        four_part(identity.get("version"), what)
        if not re.fullmatch(r"[0-9a-fA-F]{16}", identity.get("publicKeyToken") or ""):
            raise Fault('%s has publicKeyToken="%s"' % (what, identity.get("publicKeyToken")))
    return own


CHARACTERISTICS = [
    (0x0020, "HIGH_ENTROPY_VA (64-bit ASLR)"),
    (0x0040, "DYNAMIC_BASE (ASLR)"),
    (0x0100, "NX_COMPAT (no execution of data)"),
    (0x8000, "TERMINAL_SERVER_AWARE"),
]


def check_header(pe):
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    missing = [name for bit, name in CHARACTERISTICS if not flags & bit]
    if missing:
        raise Fault("DllCharacteristics 0x%04x lacks %s" % (flags, ", ".join(missing)))
    return "DllCharacteristics 0x%04x" % flags


def ico_images(path):
    with open(path, "rb") as file:
        ico = file.read()
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1 or count == 0:
        raise Fault("%s is not an icon file" % path)
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        images.append(ico[offset:offset + size])
    return images


def check_icon(pe, icon):
    groups = entries_of(pe, RT_GROUP_ICON)
    if not groups:
        raise Fault("no icon group")
    first = groups[0]
    group = data_of(pe, first)
    count = struct.unpack_from("<H", group, 4)[0]
    by_id = {entry.id: entry for entry in entries_of(pe, RT_ICON)}
    images = []
    for i in range(count):
        image_id = struct.unpack_from("<H", group, 6 + 14 * i + 12)[0]
        if image_id not in by_id:
            raise Fault("icon group %s names image #%d, which is missing" % (label(first), image_id))
        images.append(data_of(pe, by_id[image_id]))
    if sorted(images) != sorted(ico_images(icon)):
        raise Fault("the first icon group, %s (of %s), is not %s: Explorer would show it as the "
                    "program's icon" % (label(first), ", ".join(map(label, groups)), icon))
    return first


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--foreign-identity", action="store_true")
    parser.add_argument("--icon")
    parser.add_argument("exe")
    args = parser.parse_args()
    try:
        pe = pefile.PE(args.exe, fast_load=True)
        pe.parse_data_directories(directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    except (OSError, pefile.PEFormatError) as error:
        print("%s: %s" % (args.exe, error), file=sys.stderr)
        return 1
    def manifest():
        own = check_manifest(pe, args.foreign_identity)
        return "manifest of %s %s" % (own.get("name"), own.get("version"))

    def icon():
        return "first icon group %s" % label(check_icon(pe, args.icon))

    checks = [manifest]
    if not args.foreign_identity:
        checks.append(lambda: check_header(pe))
    if args.icon:
        checks.append(icon)
    faults = 0
    for check in checks:
        try:
            print("%s: %s" % (args.exe, check()))
        except Fault as fault:
            print("%s: %s" % (args.exe, fault), file=sys.stderr)
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
