// The one picture the page works on, shared by the converter panel, the
// statement panel and the editor. Whoever replaces it goes through here so
// that the old C++ picture is freed and the view hears of the new one.

export class PictureStore extends EventTarget {
  #picture = null;
  #name = 'picture';
  #unsaved = false;

  get picture() { return this.#picture; }
  // The stem of the file the picture came from, for downloads.
  get name() { return this.#name; }
  // Painted since the last load, download or statement written.
  get unsaved() { return this.#unsaved; }

  replace(picture, name = 'picture') {
    const old = this.#picture;
    this.#picture = picture;
    this.#name = name;
    this.#unsaved = false;
    this.dispatchEvent(new Event('picture'));
    if (old && old !== picture) old.delete();
  }

  markEdited() {
    this.#unsaved = true;
  }

  markSaved() {
    this.#unsaved = false;
  }

  // Whether the picture may be replaced: asks first when it holds changes
  // not yet saved anywhere.
  confirmDrop(question = 'The picture has changes not yet written or downloaded. Drop them?') {
    return !this.#unsaved || window.confirm(question);
  }
}

// "sprite.png" -> "sprite"; a name that starts with its only dot keeps it.
export function fileStem(fileName) {
  const dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.slice(0, dot) : fileName || 'picture';
}
