// Getting text and files out of the page: downloads, the clipboard, and the
// small conversions between the colour inputs' "#rrggbb" and the pictures'
// 0xRRGGBB numbers.

export function colorFromHex(text) {
  return Number.parseInt(text.replace('#', ''), 16) & 0xFFFFFF;
}

export function hexFromColor(color) {
  return '#' + (color & 0xFFFFFF).toString(16).toUpperCase().padStart(6, '0');
}

// Offers `data` (a string or bytes) as a file named `fileName`.
export function download(data, fileName, type) {
  const url = URL.createObjectURL(new Blob([data], {type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // The browser has taken the blob by the time the click returns; the URL
  // is dropped a moment later so a slow save dialog still finds it.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// Puts `text` on the clipboard exactly, CR LF included. The clipboard API
// may be refused (no permission, an insecure origin); the old copy command
// is the fallback, with the text handed to the copy event itself because a
// textarea's value would turn CR LF into LF.
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // fall through to the copy command
  }
  const area = document.createElement('textarea');
  area.value = 'x';  // the command copies only when something is selected
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.left = '-1000px';
  document.body.append(area);
  const onCopy = (event) => {
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  };
  document.addEventListener('copy', onCopy);
  try {
    area.select();
    if (!document.execCommand('copy')) throw new Error('The browser refused to copy to the clipboard');
  } finally {
    document.removeEventListener('copy', onCopy);
    area.remove();
  }
}

// A file name as it may stand in a one-line comment, escaped as the
// converter does: a line break in the name must not end the comment early.
export function printableName(name) {
  let out = '';
  for (const ch of name) {
    const code = ch.codePointAt(0);
    if (ch === '\n') out += '\\n';
    else if (ch === '\r') out += '\\r';
    else if (ch === '\t') out += '\\t';
    else if (code < 0x20 || code === 0x7F) out += '\\x' + code.toString(16).padStart(2, '0');
    else if (code >= 0x80 && code <= 0x9F) out += '\\xc2\\x' + code.toString(16);
    else out += ch;
  }
  return out;
}
