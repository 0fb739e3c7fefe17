// The page: the depth map, the options and the preview. Every change asks the engine's worker
// for a new picture; while one is being made only the latest request waits, so the preview
// follows the controls without a queue building up.
import { textDepth } from './text_depth.js';

const kNamedColors = ['Black', 'LtRed', 'LtGreen', 'LtYellow', 'LtBlue', 'LtMagenta', 'LtCyan',
    'White', 'Grey', 'Red', 'Green', 'Yellow', 'Blue', 'Magenta', 'Cyan', 'LtGrey'];

const $ = (id) => document.getElementById(id);
const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });

// The worker's answers, by job id.
const waiting = new Map();
let nextId = 1;
worker.onmessage = ({ data }) => {
    const { resolve, reject } = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.error !== undefined) reject(new Error(data.error)); else resolve(data.result);
};
function ask(kind, job) {
    return new Promise((resolve, reject) => {
        const id = nextId++;
        waiting.set(id, { resolve, reject });
        worker.postMessage({ id, kind, ...job });
    });
}

const state = { depth: null, depthName: '', background: null, colorFile: null, png: null,
    pictureUrl: null, busy: false, again: false };

function setStatus(text, error = false) {
    const status = $('status');
    status.textContent = text;
    status.classList.toggle('error', error);
}

// Whether a control's option is one the style reads (tervix-batch refuses the others).
function usedByStyle(control, style) {
    const styles = control.closest('[data-styles]')?.dataset.styles;
    return !styles || styles.split(' ').includes(style);
}

// The options as generate() takes them; those the style does not use are left out.
function readOptions() {
    const options = {};
    const style = $('style').value;
    for (const control of document.querySelectorAll('#options [data-option]')) {
        const name = control.dataset.option;
        if (!usedByStyle(control, style)) continue;
        if (control.type === 'checkbox') options[name] = control.checked;
        else if (control.value !== '') options[name] = control.value;
    }
    return options;
}

function showStyleInputs() {
    const style = $('style').value;
    for (const block of document.querySelectorAll('.style-input'))
        block.classList.toggle('shown', block.dataset.style === style);
    for (const block of document.querySelectorAll('#options [data-styles]'))
        block.hidden = !usedByStyle(block, style);
}

function replaceUrl(key, bytes) {
    if (state[key]) URL.revokeObjectURL(state[key]);
    state[key] = bytes ? URL.createObjectURL(new Blob([bytes], { type: 'image/png' })) : null;
    return state[key];
}

// Makes the picture of the current depth map and options; a request made while one runs is
// done after it, once.
async function redraw() {
    if (!state.depth) return;
    if (state.busy) {
        state.again = true;
        return;
    }
    state.busy = true;
    document.body.dataset.state = 'busy';
    try {
        const job = { depth: state.depth.slice(), options: readOptions() };
        if ($('style').value === 'dual' && state.background) job.background = state.background.slice();
        if ($('style').value === 'custom' && state.colorFile !== null) job.colorFile = state.colorFile;
        const result = await ask('generate', job);
        state.png = result.png;
        const preview = $('preview');
        preview.src = replaceUrl('pictureUrl', result.png);
        preview.hidden = false;
        $('download').disabled = false;
        setStatus(`${state.depthName}: ${result.width} × ${result.height}, made in ` +
                  `${Math.round(result.milliseconds)} ms` +
                  (result.warnings.length ? `\n${result.warnings.join('\n')}` : ''));
    } catch (error) {
        setStatus(error.message, true);
    } finally {
        state.busy = false;
        if (state.again) {
            state.again = false;
            redraw();
        } else {
            document.body.dataset.state = 'ready';
        }
    }
}

async function takeDepthFile(file) {
    if (!file) return;
    state.depth = new Uint8Array(await file.arrayBuffer());
    state.depthName = file.name;
    redraw();
}

async function makeTextDepth() {
    try {
        const map = textDepth($('text').value, Number($('text-width').value),
            Number($('text-height').value), Number($('text-bevel').value));
        const result = await ask('depthPng', map);
        state.depth = result.png;
        state.depthName = 'text';
        $('depth').value = '';  // the map is no longer the file, which may be chosen again
        redraw();
    } catch (error) {
        setStatus(error.message, true);
    }
}

function download() {
    if (!state.pictureUrl) return;
    const link = document.createElement('a');
    link.href = state.pictureUrl;
    link.download = `${(state.depthName || 'picture').replace(/\.[^.]*$/, '')}-stereogram.png`;
    document.body.append(link);
    link.click();
    link.remove();
}

function setUpDropZone() {
    const zone = $('drop-zone');
    zone.addEventListener('dragover', (event) => {
        event.preventDefault();
        zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', (event) => {
        event.preventDefault();
        zone.classList.remove('dragging');
        takeDepthFile(event.dataTransfer.files[0]);
    });
    // The zone opens the file chooser from the keyboard too.
    zone.addEventListener('keydown', (event) => {
        if (event.target !== zone || (event.key !== 'Enter' && event.key !== ' ')) return;
        event.preventDefault();
        $('depth').click();
    });
}

function start() {
    const colors = $('random-background');
    for (const name of kNamedColors) colors.append(new Option(name, name));
    setUpDropZone();
    $('depth').addEventListener('change', (event) => takeDepthFile(event.target.files[0]));
    $('background').addEventListener('change', async (event) => {
        const file = event.target.files[0];
        state.background = file ? new Uint8Array(await file.arrayBuffer()) : null;
        redraw();
    });
    $('color-file').addEventListener('change', async (event) => {
        const file = event.target.files[0];
        state.colorFile = file ? await file.text() : null;
        redraw();
    });
    $('style').addEventListener('change', showStyleInputs);
    $('options').addEventListener('input', redraw);
    $('options').addEventListener('change', redraw);
    $('make-text-depth').addEventListener('click', makeTextDepth);
    $('download').addEventListener('click', download);
    showStyleInputs();
    document.body.dataset.state = 'ready';
}

start();
