#!/usr/bin/env python3
"""Generates the export fuzzer's table of callers from the public header.

Every function the header declares gets one caller that draws its arguments from the
fuzzer's context (export_fuzz.h) and calls it. Argument rules come from the parameter
types and names and from the export's one-line comment; contracts.txt adds the rules
those cannot tell. An argument no rule covers stops the generation with an error, so a
new export is either fuzzed or breaks the build, never skipped.

usage: gen_callers.py HEADER CONTRACTS OUTPUT
"""
import re
import sys

SCALAR_KINDS = {
    "layer", "coord", "size", "pagesize", "layersize", "brushsize", "viewsize", "scale",
    "color", "percent", "opacity", "len", "allocsize", "any",
}
BUFFER_KINDS = {"pitched", "packed", "bytes", "rle_rgba", "rle_mask", "deflated", "window",
                "block"}
# Names in the operand expressions the context provides.
CONTEXT_NAMES = {"PW", "PH", "CW", "CH", "VW", "VH", "LW", "LH", "NW", "NH", "max"}

# Kinds that int32 parameter names imply.
NAME_KINDS = [
    (r"^(n|m|layer)$", "layer"),
    (r"^([xy][0-9]?|row)$", "coord"),
    (r"^(width|height|count|srcWidth)$", "size"),
    (r"^(r|g|b|a|red|green|blue|alpha)[0-9]?$", "color"),
    (r"^(percent|opacityPercent)$", "percent"),
    (r"^(srcBytes|dstSize|bytes)$", "len"),
    (r"^(index)$", "size"),
]


class GenError(Exception):
    pass


def parse_header(text):
    """(name, return type, [(type, name)], doc) for every VEL_API declaration."""
    exports = []
    pattern = re.compile(r"/\*\*(.*?)\*/\s*VEL_API\s+([^;]*?)\(([^)]*)\)\s*;", re.S)
    for doc, head, params in pattern.findall(text):
        m = re.match(r"(.*?)\b(\w+)\s*$", head.strip(), re.S)
        if not m:
            raise GenError(f"cannot read declaration: {head!r}")
        ret = " ".join(m.group(1).split())
        name = m.group(2)
        plist = []
        params = " ".join(params.split())
        if params and params != "void":
            for p in params.split(","):
                pm = re.match(r"^(.*?)(\w+)$", p.strip())
                if not pm or not pm.group(1).strip():
                    raise GenError(f"{name}: unnamed or unreadable parameter {p!r}")
                plist.append((" ".join(pm.group(1).replace("*", " * ").split()).replace(" *", "*"),
                              pm.group(2)))
        exports.append((name, ret, plist, " ".join(doc.split())))
    # Every declared name must have been read with its comment.
    code = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    declared = set(re.findall(r"^\s*VEL_API\s+[^;(]*?\b(\w+)\s*\(", code, re.M))
    if not declared:
        raise GenError("no declarations found")
    missing = declared - {e[0] for e in exports}
    if missing:
        raise GenError("declarations without a one-line comment: " + ", ".join(sorted(missing)))
    return exports


def parse_contracts(text):
    rules = {}
    for lineno, line in enumerate(text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if len(words) < 3:
            raise GenError(f"contracts line {lineno}: too short")
        fn, param, rule, ops = words[0], words[1], words[2], words[3:]
        rules.setdefault(fn, []).append((param, rule, ops, lineno))
    return rules


def pixel_bytes(name, doc, ctype, param):
    if ctype.startswith("const uint16_t") or ctype.startswith("uint16_t"):
        return 8
    # The export's name tells first; its documentation only when the name does not.
    for text in (name, doc):
        has3 = re.search(r"RGB24|BGR24|RGBA24", text) is not None
        has4 = "RGBA32" in text
        if has3 != has4:
            return 3 if has3 else 4
    raise GenError(f"{name}: cannot tell the pixel format of '{param}'; add a rule")


def cxx_expr(expr, params):
    """An operand expression with parameters widened to 64 bits."""
    def word(m):
        w = m.group(0)
        if w in params:
            return f"int64_t({w})"
        if w == "max":
            return "fz_max"
        if w in CONTEXT_NAMES or w.isdigit():
            return w
        raise GenError(f"unknown name '{w}' in operand '{expr}'")
    return re.sub(r"[A-Za-z_][A-Za-z_0-9]*|[0-9]+", word, expr)


def generate(exports, contracts):
    out = []
    used_rules = set()
    table = []
    for name, ret, params, doc in exports:
        pnames = {p for _, p in params}
        rules = {}
        aliases = []
        ret_rule = None
        for param, rule, ops, lineno in contracts.get(name, []):
            used_rules.add((name, lineno))
            if param == "ret":
                ret_rule = rule
            elif param == "alias":
                aliases.append((rule, ops[0]))
            elif param not in pnames:
                raise GenError(f"contracts line {lineno}: {name} has no parameter '{param}'")
            else:
                rules[param] = (rule, ops)
        for dst, src in aliases:
            if dst not in pnames or src not in pnames:
                raise GenError(f"{name}: alias names unknown parameters")

        scalars = []   # (name, ctype, kind)
        buffers = []   # (name, ctype, kind, ops)
        strings = []   # (name, kind)
        handlers = []  # (name, ctype)
        pitch_params = set()
        for i, (ctype, pname) in enumerate(params):
            rule = rules.get(pname)
            if "*" in ctype:
                if ctype == "const char*":
                    if rule:
                        kind = rule[0]
                    elif re.search(r"(file|File|^from$|^to$)", pname):
                        kind = "path"
                    elif re.search(r"(Name|^name$)", pname):
                        kind = "mode"
                    elif pname in ("text", "dir"):
                        kind = "text"
                    elif pname == "extension":
                        kind = "extension"
                    else:
                        raise GenError(f"{name}: no rule for string '{pname}'")
                    strings.append((pname, kind))
                    continue
                if rule:
                    kind, ops = rule
                    if kind not in BUFFER_KINDS:
                        raise GenError(f"{name}: '{kind}' is not a buffer rule")
                elif ctype in ("void*",) and pname in ("hostWindow", "window"):
                    kind, ops = "window", []
                elif ctype.replace("const ", "") in ("uint8_t*", "uint16_t*"):
                    px = pixel_bytes(name, doc, ctype, pname)
                    nxt = params[i + 1][1] if i + 1 < len(params) else ""
                    has_rect = "width" in pnames and "height" in pnames
                    if nxt.endswith("owBytes"):
                        w, h = ("width", "height") if has_rect else ("PW", "PH")
                        kind, ops = "pitched", [str(px), w, h, nxt]
                    elif has_rect:
                        kind, ops = "packed", [str(px), "width", "height"]
                    elif "page-sized" in doc:
                        kind, ops = "packed", [str(px), "PW", "PH"]
                    else:
                        raise GenError(f"{name}: cannot tell the size of buffer '{pname}'; "
                                       "add a rule to contracts.txt")
                else:
                    raise GenError(f"{name}: no rule for pointer '{ctype} {pname}'")
                if kind == "pitched":
                    if len(ops) != 4 or ops[3] not in pnames:
                        raise GenError(f"{name}: pitched '{pname}' needs PX W H PITCH")
                    pitch_params.add(ops[3])
                buffers.append((pname, ctype, kind, ops))
                continue
            if ctype in ("float", "double"):
                scalars.append((pname, ctype, "float"))
                continue
            if ctype.startswith("VEL_") and ctype.endswith("Handler"):
                # A host callback: the fuzzer passes none, which restores the default.
                handlers.append((pname, ctype))
                continue
            if ctype not in ("int32_t", "uint32_t"):
                raise GenError(f"{name}: no rule for parameter type '{ctype} {pname}'")
            if rule:
                kind = rule[0]
                if kind not in SCALAR_KINDS:
                    raise GenError(f"{name}: '{kind}' is not a scalar rule")
            elif pname.endswith("owBytes"):
                kind = "pitch"
            elif ctype == "uint32_t":
                raise GenError(f"{name}: no rule for '{ctype} {pname}'")
            else:
                kind = "any"
                for pattern, k in NAME_KINDS:
                    if re.match(pattern, pname):
                        kind = k
                        break
            scalars.append((pname, ctype, kind))
        for pname, _, kind in scalars:
            if kind == "pitch" and pname not in pitch_params:
                raise GenError(f"{name}: row pitch '{pname}' belongs to no buffer")
        len_outputs = {ops[1] for _, _, k, ops in buffers if k == "deflated"}

        allp = {p for _, p in params}
        body = []
        body.append(f"static void call_{name}(Ctx& fz) {{")
        body.append("    [[maybe_unused]] const int64_t PW = fz.page_width(), PH = fz.page_height(),")
        body.append("        CW = fz.current_width(), CH = fz.current_height(),")
        body.append("        VW = fz.view_width(), VH = fz.view_height();")
        body.append("    [[maybe_unused]] const int64_t NW = VEL_GetNewRGBAWidth(), "
                    "NH = VEL_GetNewRGBAHeight();")
        body.append("    [[maybe_unused]] auto LW = [&fz](int64_t n) { return fz.layer_width(n); };")
        body.append("    [[maybe_unused]] auto LH = [&fz](int64_t n) { return fz.layer_height(n); };")
        for pname, ctype, kind in scalars:
            body.append(f"    {ctype} {pname} = 0;")
        body.append("    for (int fz_attempt = 0;; ++fz_attempt) {")
        body.append("        if (fz_attempt == 16) { fz.infeasible(); return; }")
        body.append("        fz.tame = fz_attempt >= 4;")
        for pname, ctype, kind in scalars:
            if kind in ("pitch",) or pname in len_outputs:
                continue
            body.append(f"        {pname} = static_cast<{ctype}>(fz.draw_{kind}());")
        checks = []
        for pname, ctype, kind, ops in buffers:
            if kind in ("pitched", "packed"):
                checks.append(f"fz.fits({cxx_expr(ops[0], allp)}, {cxx_expr(ops[1], allp)}, "
                              f"{cxx_expr(ops[2], allp)})")
            elif kind in ("bytes", "rle_rgba", "rle_mask", "deflated"):
                checks.append(f"fz.fits(1, {cxx_expr(ops[0], allp)}, 1)")
        body.append(f"        if ({' && '.join(checks) if checks else 'true'}) break;")
        body.append("    }")
        if name in CURRENT_PAGE_SIZED:
            body.append("    if (!fz.current_page_sized_ok()) return;")
        for pname, ctype, kind, ops in buffers:
            if kind == "pitched":
                elem = 2 if "uint16_t" in ctype else 1
                body.append(f"    {ops[3]} = fz.pitch({cxx_expr(ops[0], allp)}, "
                            f"{cxx_expr(ops[1], allp)}, {elem});")
        for pname, ctype, kind, ops in buffers:
            base = ctype.replace("const ", "").replace("*", "")
            cast = f"reinterpret_cast<{ctype}>"
            if kind == "pitched":
                e = [cxx_expr(o, allp) for o in ops[:3]]
                expr = f"fz.pitched_buffer({e[0]}, {e[1]}, {e[2]}, {ops[3]}, {int('uint16_t' in base) + 1})"
            elif kind == "packed":
                e = [cxx_expr(o, allp) for o in ops[:3]]
                expr = f"fz.packed_buffer({e[0]}, {e[1]}, {e[2]}, {int('uint16_t' in base) + 1})"
            elif kind == "bytes":
                expr = f"fz.byte_buffer({cxx_expr(ops[0], allp)})"
            elif kind in ("rle_rgba", "rle_mask"):
                expr = f"fz.{kind}_line({cxx_expr(ops[0], allp)})"
            elif kind == "deflated":
                expr = f"fz.deflated({cxx_expr(ops[0], allp)}, &{ops[1]})"
            elif kind == "window":
                expr = "fz.window()"
            elif kind == "block":
                expr = "fz.take_block()"
            body.append(f"    {ctype} {pname} = {cast}({expr});")
        for dst, src in aliases:
            body.append(f"    fz.maybe_alias({dst}, {src});")
        for pname, kind in strings:
            body.append(f"    const char* {pname} = fz.string_{kind}();")
        for pname, ctype in handlers:
            body.append(f"    {ctype} {pname} = nullptr;")
        args = ", ".join(p for _, p in params)
        call = f"{name}({args})"
        if ret == "void":
            body.append(f"    {call};")
        elif ret_rule == "alloc":
            body.append(f"    fz.adopt_block({call});")
        elif ret == "const char*":
            body.append(f"    fz.check_string({call});")
        else:
            body.append(f"    fz.sink({call});")
        body.append("    fz.release_buffers();")
        body.append("}")
        out.append("\n".join(body))
        table.append(name)

    unused = [(fn, ln) for fn, rl in contracts.items() for (_, _, _, ln) in rl
              if (fn, ln) not in used_rules]
    if unused:
        raise GenError("contracts for exports the header does not declare: " +
                       ", ".join(f"{fn} (line {ln})" for fn, ln in unused))
    text = ["// Generated by gen_callers.py from include/velcore.h and contracts.txt. Do not edit.",
            "#pragma once", "", '#include "export_fuzz.h"', '#include "velcore.h"', "",
            "namespace export_fuzz {", ""]
    text += out
    text.append("")
    text.append("inline constexpr Export kExports[] = {")
    for n in table:
        text.append(f'    {{"{n}", call_{n}}},')
    text.append("};")
    text.append("")
    text.append("}  // namespace export_fuzz")
    return "\n".join(text) + "\n"


CURRENT_PAGE_SIZED = set()


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    header, contracts_path, output = argv[1:]
    try:
        exports = parse_header(open(header).read())
        contracts = parse_contracts(open(contracts_path).read())
        for fn, rl in list(contracts.items()):
            kept = []
            for r in rl:
                if r[0] == "tag" and r[1] == "current_page_sized":
                    CURRENT_PAGE_SIZED.add(fn)
                else:
                    kept.append(r)
            contracts[fn] = kept
        for fn in CURRENT_PAGE_SIZED:
            if fn not in {e[0] for e in exports}:
                raise GenError(f"tag for undeclared export {fn}")
        code = generate(exports, contracts)
    except GenError as e:
        print(f"gen_callers.py: error: {e}", file=sys.stderr)
        return 1
    with open(output, "w") as f:
        f.write(code)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
