#!/usr/bin/env python3
"""Reads the WebView2 SDK's WebView2.h and writes C++ the backend and its tests build on.

  --iids FILE         IidOf<Interface>() for every interface of the header, so that code
                      can ask for an interface by type (mingw has no __uuidof for them).
  --fakes FILE NAMES  for each interface family named (ICoreWebView2, ...), a class
                      Fake<family without its "I"> that implements the newest interface
                      of that family the header has, with every inherited method: each
                      method calls the std::function member on_<method> when one is set,
                      else answers E_NOTIMPL, and every call is logged by name. The tests
                      give the fakes behaviour through those members.

The header is read, not copied: a new SDK brings its new methods into the fakes.
"""
import argparse
import re
import sys

INTERFACE = re.compile(
    r'MIDL_INTERFACE\("(?P<uuid>[0-9a-fA-F-]+)"\)\s*'
    r'(?P<name>\w+)\s*:\s*public\s+(?P<base>\w+)\s*\{\s*public:(?P<body>.*?)\n\s*\};',
    re.S)
METHOD = re.compile(
    r'virtual\s+(?P<ret>\w+)\s+STDMETHODCALLTYPE\s+(?P<name>\w+)\s*\((?P<params>[^)]*)\)\s*=\s*0\s*;',
    re.S)
COMMENT = re.compile(r'/\*.*?\*/', re.S)


class Interface:
    def __init__(self, name, uuid, base, methods):
        self.name, self.uuid, self.base, self.methods = name, uuid, base, methods


def parse_params(text):
    text = ' '.join(text.split())
    if text in ('', 'void'):
        return []
    params = []
    for part in text.split(','):
        part = part.strip()
        match = re.match(r'(?P<type>.*?)(?P<name>\w+)$', part)
        if not match:
            raise SystemExit(f'cannot read the parameter "{part}"')
        params.append((match.group('type').strip(), match.group('name')))
    return params


def read_interfaces(path):
    with open(path, encoding='utf-8', errors='replace') as header:
        text = COMMENT.sub(' ', header.read().replace('\r\n', '\n'))
    interfaces = {}
    for match in INTERFACE.finditer(text):
        methods = [(m.group('ret'), m.group('name'), parse_params(m.group('params')))
                   for m in METHOD.finditer(match.group('body'))]
        interfaces[match.group('name')] = Interface(match.group('name'), match.group('uuid'),
                                                    match.group('base'), methods)
    if 'ICoreWebView2' not in interfaces:
        raise SystemExit(f'{path}: no ICoreWebView2 found; is this the WebView2 SDK header?')
    return interfaces


def newest_of(family, interfaces):
    """The family's interface with the highest number: ICoreWebView2_29, ...Settings9."""
    best, best_number = None, -1
    for name in interfaces:
        match = re.fullmatch(re.escape(family) + r'_?(\d*)', name)
        if match:
            number = int(match.group(1) or 0)
            if number > best_number:
                best, best_number = name, number
    if best is None:
        raise SystemExit(f'the header has no interface {family}')
    return best


def chain_of(name, interfaces):
    chain = []
    while name in interfaces:
        chain.append(interfaces[name])
        name = interfaces[name].base
    return chain  # newest first, ending above IUnknown


HEADER_NOTE = '// Generated from the WebView2 SDK header by generate_webview2_glue.py; do not edit.\n'


def write_iids(path, interfaces):
    lines = [HEADER_NOTE, '#pragma once\n', '#include "host/webview2/core/webview2_interfaces.h"\n',
             'namespace praxora::webview2 {\n',
             'template <typename Interface>\nconst IID& IidOf();\n',
             'template <>\ninline const IID& IidOf<IUnknown>() { return IID_IUnknown; }\n']
    for name in sorted(interfaces):
        lines.append(f'template <>\ninline const IID& IidOf<{name}>() {{ return IID_{name}; }}\n')
    lines.append('}  // namespace praxora::webview2\n')
    with open(path, 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines))


def fake_class(family, interfaces):
    newest = newest_of(family, interfaces)
    chain = chain_of(newest, interfaces)
    fake = 'Fake' + family[1:]
    out = [f'// {family}, as of {newest}.',
           f'class {fake} : public {newest} {{',
           'public:',
           f'    {fake}() = default;',
           f'    virtual ~{fake}() = default;',
           f'    {fake}(const {fake}&) = delete;',
           f'    {fake}& operator=(const {fake}&) = delete;',
           '',
           '    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {',
           '        if (object == nullptr) {',
           '            return E_POINTER;',
           '        }',
           '        *object = nullptr;',
           '        if (iid == IID_IUnknown',
           ]
    for interface in chain:
        out.append(f'            || (iid == IID_{interface.name} && newestSupported >= {len(chain) - chain.index(interface) - 1})')
    out += ['        ) {',
            '            *object = static_cast<' + newest + '*>(this);',
            '            AddRef();',
            '            return S_OK;',
            '        }',
            '        return E_NOINTERFACE;',
            '    }',
            '    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }',
            '    ULONG STDMETHODCALLTYPE Release() override {',
            '        const ULONG left = --references;',
            '        if (left == 0 && deleteOnLastRelease) {',
            '            delete this;',
            '        }',
            '        return left;',
            '    }',
            '',
            '    // How many interfaces of the family QueryInterface offers beyond the first',
            '    // (an older engine offers fewer); all of them unless a test lowers it.',
            f'    int newestSupported = {len(chain) - 1};',
            '    ULONG references = 1;',
            '    bool deleteOnLastRelease = false;',
            '    std::vector<std::string> calls;',
            '']
    seen = set()
    for interface in chain:
        for ret, name, params in interface.methods:
            if name in seen:
                continue
            seen.add(name)
            types = ', '.join(t for t, _ in params)
            declared = ', '.join(f'{t} {n}' for t, n in params)
            passed = ', '.join(n for _, n in params)
            default = 'E_NOTIMPL' if ret == 'HRESULT' else f'{ret}{{}}'
            out += [f'    std::function<{ret}({types})> on_{name};',
                    f'    {ret} STDMETHODCALLTYPE {name}({declared}) override {{',
                    f'        calls.emplace_back("{name}");',
                    f'        return on_{name} ? on_{name}({passed}) : {default};',
                    '    }']
    out.append('};\n')
    return '\n'.join(out)


def write_fakes(path, families, interfaces):
    parts = [HEADER_NOTE, '#pragma once\n', '#include <functional>', '#include <string>',
             '#include <vector>\n', '#include "host/webview2/core/webview2_interfaces.h"\n',
             'namespace praxora::webview2::fakes {\n']
    parts += [fake_class(family, interfaces) for family in families]
    parts.append('}  // namespace praxora::webview2::fakes\n')
    with open(path, 'w', encoding='utf-8') as out:
        out.write('\n'.join(parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('header')
    parser.add_argument('--iids')
    parser.add_argument('--fakes')
    parser.add_argument('families', nargs='*')
    args = parser.parse_intermixed_args()
    interfaces = read_interfaces(args.header)
    if args.iids:
        write_iids(args.iids, interfaces)
    if args.fakes:
        write_fakes(args.fakes, args.families, interfaces)
    return 0


if __name__ == '__main__':
    sys.exit(main())
