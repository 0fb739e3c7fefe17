// TERVIX in JavaScript: the stereogram engine compiled to WebAssembly, for web pages, Web
// Workers and node. It runs tervix-batch's own code on files held in memory, so the pictures,
// the defaults, the ranges and the messages are those of tervix-batch.
//
//   import { generate } from './tervix.js';
//   const { png, width, height, warnings } = await generate({ depth, options: { style: 'random' } });
//
// `depth` and `background` are the bytes of a picture file (PNG, JPEG, BMP or Targa) as a
// Uint8Array or ArrayBuffer; `colorFile` the text of a colour file; `options` the long options
// of tervix-batch in camelCase. A bad input or option rejects with tervix-batch's message.
import createTervixEngine from './tervix-engine.js';

// tervix-batch's options that generate() takes, and whether each is a flag.
const kOptions = new Map([
    ['style', false], ['patternWidth', false], ['density', false], ['depthFactor', false],
    ['ppi', false], ['channel', false], ['invert', true], ['guideDots', true],
    ['converging', true], ['maximizeDepth', true], ['filter', true], ['oversample', false],
    ['hiddenSurfaces', true], ['randomBackground', false], ['seed', false],
]);

const kFolder = '/job';
const kPicture = `${kFolder}/picture.png`;

let enginePromise = null;

function onNode() {
    return typeof process == 'object' && typeof process.versions?.node == 'string';
}

// The module is made once. Under node its .wasm file is read here, beside this file.
function engine() {
    if (!enginePromise) {
        enginePromise = (async () => {
            const settings = {};
            if (onNode()) {
                const { readFile } = await import('node:fs/promises');
                settings.wasmBinary = await readFile(new URL('./tervix-engine.wasm', import.meta.url));
            }
            const module = await createTervixEngine(settings);
            module.FS.mkdir(kFolder);
            return module;
        })();
    }
    return enginePromise;
}

function kebab(name) {
    return `--${name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}`;
}

function bytesOf(value, what) {
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    throw new TypeError(`${what} must be the bytes of a picture file (Uint8Array or ArrayBuffer)`);
}

// What a program prints for an option it does not know.
function unknownOption(program, name) {
    return `${program}: unknown option '${kebab(name)}'\nTry '${program} --help' for more information.`;
}

// The command-line arguments of `options`; throws with the program's message for a name it
// does not take here.
function optionArguments(program, known, options) {
    const args = [];
    for (const [name, value] of Object.entries(options ?? {})) {
        if (value === undefined || value === null) continue;
        if (!known.has(name)) throw new Error(unknownOption(program, name));
        if (known.get(name)) {
            if (value) args.push(kebab(name));
        } else {
            args.push(`${kebab(name)}=${value}`);
        }
    }
    return args;
}

// Runs an exported program function with `args`: its exit status and what it printed.
function runProgram(module, entry, args) {
    const pointers = args.map((arg) => {
        const size = module.lengthBytesUTF8(arg) + 1;
        const pointer = module._malloc(size);
        module.stringToUTF8(arg, pointer, size);
        return pointer;
    });
    const list = module._malloc(4 * Math.max(pointers.length, 1));
    pointers.forEach((pointer, i) => module.HEAP32.set([pointer], list / 4 + i));
    const status = module[entry](pointers.length, list);
    const messages = module.UTF8ToString(module._tervix_messages()).trim();
    pointers.forEach((pointer) => module._free(pointer));
    module._free(list);
    return { status, messages };
}

function removeJobFiles(module) {
    for (const name of module.FS.readdir(kFolder))
        if (name !== '.' && name !== '..') module.FS.unlink(`${kFolder}/${name}`);
}

function pngSize(png) {
    const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    return { width: view.getUint32(16), height: view.getUint32(20) };
}

// Runs one program on the files given, returning the PNG it wrote.
function runOnFiles(module, entry, files, args) {
    try {
        for (const [name, bytes] of Object.entries(files)) module.FS.writeFile(`${kFolder}/${name}`, bytes);
        const { status, messages } = runProgram(module, entry, args);
        if (status !== 0) throw new Error(messages);
        const png = module.FS.readFile(kPicture);
        const warnings = messages ? messages.split('\n') : [];
        return { png, ...pngSize(png), warnings };
    } finally {
        removeJobFiles(module);
    }
}

// The stereogram of `depth`: a Promise of { png, width, height, warnings }.
export async function generate({ depth, background, colorFile, options = {} } = {}) {
    const module = await engine();
    const args = optionArguments('tervix-batch', kOptions, options);
    const files = { depth: bytesOf(depth, 'depth') };
    if (background !== undefined && background !== null) {
        files.background = bytesOf(background, 'background');
        args.push(`--background=${kFolder}/background`);
    }
    if (colorFile !== undefined && colorFile !== null) {
        files['colors.klr'] = typeof colorFile == 'string' ? colorFile : bytesOf(colorFile, 'colorFile');
        args.push(`--color-file=${kFolder}/colors.klr`);
    }
    args.push('--', `${kFolder}/depth`, kPicture);
    return runOnFiles(module, '_tervix_run', files, args);
}

// A depth map made in JavaScript (`values`: a Uint16Array of width x height, 0 the far plane,
// 65535 the nearest, rows from the top) as the 16-bit grey PNG file tervix-depth writes.
export async function depthPng({ width, height, values }) {
    const module = await engine();
    if (!(width >= 1 && height >= 1 && values?.length === width * height))
        throw new Error('a depth map needs width x height values');
    const pointer = module._malloc(values.length * 2);
    const path = `${kFolder}/depth.png`;
    try {
        module.HEAPU16.set(values, pointer / 2);
        const pathBytes = module.lengthBytesUTF8(path) + 1;
        const pathPointer = module._malloc(pathBytes);
        module.stringToUTF8(path, pathPointer, pathBytes);
        const status = module._tervix_depth_png(width, height, pointer, pathPointer);
        module._free(pathPointer);
        if (status !== 0) throw new Error(module.UTF8ToString(module._tervix_messages()));
        return module.FS.readFile(path);
    } finally {
        module._free(pointer);
        removeJobFiles(module);
    }
}
